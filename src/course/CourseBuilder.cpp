/*
 * Turns an authored course layout into a tree of scene objects. LoadCheckedCourse parses the text
 * and runs the validator, and BuildCourse hands the layout to a Builder, which creates the
 * grounds, then the coin sets, the factory, the pool and the map manager under one root. Each
 * stage is laid from its string of row characters: the hazard table says which floor a character
 * gets and which device method builds what stands there. The device methods share building_, the
 * stage being laid, so they work only while BuildStage runs. Positions come from CourseGeometry,
 * mostly in the ground's local frame.
 */
#include "course/CourseBuilder.h"

#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "course/BaseItem.h"
#include "course/Cell.h"
#include "course/Coin.h"
#include "course/CoinController.h"
#include "course/CourseGeometry.h"
#include "course/CourseLoader.h"
#include "course/CourseLook.h"
#include "course/CourseValidator.h"
#include "course/DeadZone.h"
#include "course/Ground.h"
#include "course/GroundStageFactory.h"
#include "course/HazardTable.h"
#include "course/HideGroundDepthChecker.h"
#include "course/MapManager.h"
#include "course/Map_MovingWalker.h"
#include "course/NextGroundShowChecker.h"
#include "course/ObjectPool.h"
#include "course/TutorialCollider.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

namespace {

using engine::GameObject;
using engine::Vec2;

constexpr float kTriggerHeight = 4.0f; // tall enough to catch a runner at the top of its jump

// The layer belongs to the whole object and not to this one box, so a second call on the same
// object would also change the layer its first box collides on.
engine::BoxCollider2D& Box(GameObject& go, Vec2 size, Vec2 offset, bool trigger, const char* layer) {
    auto& box = go.AddComponent<engine::BoxCollider2D>(size, offset, trigger);
    go.SetLayer(engine::LayerMask::NameToLayer(layer));
    return box;
}

// Turns a direction into a size: a unit vector such as (0, -1) becomes (0, 1), so a box measured
// along it never gets a negative side.
Vec2 AbsVec(Vec2 v) {
    return {v.x < 0 ? -v.x : v.x, v.y < 0 ? -v.y : v.y};
}

// Lays out one course per object: Build adds to out_ and creates everything anew, so a second call
// would put a second set of objects under the same root. BuildStage reaches the RowDevices
// overrides through the member pointers in the hazard table.
class Builder : private RowDevices {
public:
    // The layout is kept by reference, and the geometry refers to its settings too, so the layout
    // must outlive the builder.
    Builder(const CourseLayout& layout, engine::Transform* parent)
        : layout_(layout), s_(layout.settings), geo_(layout.settings) {
        out_.root = &GameObject::Create("Course", parent);
    }

    // The order of the steps matters: BuildCoins writes into the coin controller, so that is made
    // first, and the factory and the map manager are filled from out_.grounds, so the grounds must
    // be complete before them.
    BuiltCourse Build() {
        CourseLook::Backdrop(GameObject::Create("Backdrop", &out_.root->transform()), geo_.HalfSide());
        GameObject& fever = GameObject::Create("FeverTimeBG", &out_.root->transform());
        CourseLook::FeverBackground(fever, geo_.HalfSide());
        fever.SetActive(false);

        GameObject& coins = GameObject::Create("Coins", &out_.root->transform());
        out_.coinController = &coins.AddComponent<CoinController>();
        for (const GroundLayout& g : layout_.grounds)
            out_.grounds.push_back(&BuildGround(g));
        for (const GroundLayout& g : layout_.grounds)
            BuildCoins(g, coins);

        GameObject& factoryObj = GameObject::Create("GroundStageFactory", &out_.root->transform());
        out_.factory = &factoryObj.AddComponent<GroundStageFactory>();
        out_.factory->cellScale = 1;
        // The factory has one slot per side. Should two grounds share a type, the later one in the
        // layout would take the slot.
        for (Ground* ground : out_.grounds) {
            switch (ground->groundType) {
            case GroundType::Down:
                out_.factory->bottomGround = ground;
                break;
            case GroundType::Up:
                out_.factory->topGround = ground;
                break;
            case GroundType::Right:
                out_.factory->rightGround = ground;
                break;
            case GroundType::Left:
                out_.factory->leftGround = ground;
                break;
            }
            // Overwritten by each ground that has stages, so it ends as the last stage of the last
            // such ground in layout order.
            if (!ground->groundStageList.empty())
                out_.factory->lastestCreateStage = ground->groundStageList.back();
        }

        // A pool that already exists is reused and stays where it is in the scene; only a newly
        // made one becomes a child of the course root.
        out_.objectPool = ObjectPool::Instance();
        if (!out_.objectPool)
            out_.objectPool =
                &GameObject::Create("ObjectPool", &out_.root->transform()).AddComponent<ObjectPool>();

        GameObject& mapObj = GameObject::Create("MapManager", &out_.root->transform());
        MapManager& map = mapObj.AddComponent<MapManager>();
        map.showAnimationDuration = s_.showAnimationDuration;
        map.showCellPosX = s_.showCellPosX;
        map.showCellPosY = s_.showCellPosY;
        map.hideAnimationDuration = s_.hideAnimationDuration;
        map.hideCellPosX = s_.hideCellPosX;
        map.hideCellPosY = s_.hideCellPosY;
        map.feverTimeBGObj = &fever;
        // Keeps the order of the grounds in the course file, pairing each with the direction it
        // was given there.
        for (Ground* ground : out_.grounds)
            map.mapDataList.push_back({ground->directionType, ground});
        out_.mapManager = &map;
        return out_;
    }

private:
    // The ground object is placed and turned before its children are made. Triggers, stages and
    // rows then use local positions, and a pad's landing point, which is set in world coordinates,
    // is converted with the final transform.
    Ground& BuildGround(const GroundLayout& g) {
        const GroundType type = g.groundType;
        GameObject& go = GameObject::Create("Ground" + Helper::EnumToString(type), &out_.root->transform());
        go.transform().SetLocalPosition(geo_.GroundPosition(type));
        go.transform().SetLocalEulerAngles({0, 0, geo_.GroundRotation(type)});
        go.SetTag("Ground");
        Ground& ground = go.AddComponent<Ground>();
        ground.groundType = type;
        ground.directionType = g.directionType;
        ground.ratio = g.ratio;
        ground.offset = g.offset;

        GameObject& checker = GameObject::Create("NextGroundShowChecker", &go.transform());
        // The trigger's centre is half its height above the floor: at a height of 4 it sits 2 up
        // and covers everything from the floor to 4 above it.
        checker.transform().SetLocalPosition(
            geo_.AboveRow(type, static_cast<float>(g.nextRow), kTriggerHeight / 2));
        Box(checker, Size(type, s_.cellSize, kTriggerHeight), {}, true, "Trigger");
        checker.AddComponent<NextGroundShowChecker>().directionType = g.directionType;
        checker.SetActive(false);
        ground.nextGroundShowChecker = checker.GetComponent<NextGroundShowChecker>();

        // AddGroundStage is called in layout order, so the stages reach the ground in the order of
        // the lines in its file.
        for (size_t i = 0; i < g.stages.size(); ++i)
            ground.AddGroundStage(BuildStage(go, g, i));
        // The item holder hangs under the course root and not under the ground, so it doesn't take
        // on the ground's position or rotation.
        ground.item = &BuildItem(type);
        return ground;
    }

    // A box of a length along the running direction and a depth toward the middle, in local axes.
    static Vec2 Size(GroundType type, float along, float inward) {
        // The two directions are perpendicular unit vectors, so each fills one component. A length
        // of 0.5 and a depth of 4 give (0.5, 4) where the rows follow x and (4, 0.5) where they
        // follow y.
        return AbsVec(Along(type)) * along + AbsVec(CourseGeometry::Inward(type)) * inward;
    }
    static Vec2 Along(GroundType type) {
        return CourseGeometry::AlongAxis(type) == 0 ? Vec2{1, 0} : Vec2{0, 1};
    }

    // Walks the row string from the first row on. Each character, or each run of equal characters
    // of a joining kind, gives at most one floor row and one device call. The stage is switched
    // off at the end, once all its children exist.
    GroundStage& BuildStage(GameObject& groundObj, const GroundLayout& g, size_t index) {
        const StageLayout& layout = g.stages[index];
        const GroundType type = g.groundType;
        GameObject& go = GameObject::Create("Stage" + std::to_string(index + 1) + "_" +
                                                Helper::EnumToString(layout.mapType),
                                            &groundObj.transform());
        GroundStage& stage = go.AddComponent<GroundStage>();
        stage.mapType = layout.mapType;
        // The device methods are passed only the table entry and the stretch, and read everything
        // else from here. The landing counter starts at 0 again, so each stage uses its own
        // landing points from the first.
        building_ = {&go, &stage, type, &layout, 0};
        for (size_t i = 0; i < layout.rows.size(); ++i) {
            const HazardRow& kind = HazardRowOf(layout.rows[i]);
            RowStretch where{static_cast<float>(i), 1};
            // A joining kind takes the whole run of equal characters as one stretch. If the kind
            // at rows 2, 3 and 4 joins, i is 2, end stops at 4, the stretch is 3 rows long from
            // row 2, and i moves to 4 so that the loop goes on with row 5.
            if (kind.joins) {
                size_t end = i;
                while (end + 1 < layout.rows.size() && layout.rows[end + 1] == layout.rows[i])
                    ++end;
                where.rows = static_cast<float>(end - i + 1);
                i = end;
            }
            // Rows without a floor add nothing, so an index in groundDepthList isn't a row number:
            // with no floor at row 2, row 3 is found at index 2. A stretch gets its floor row at
            // its first row.
            if (kind.floor != RowFloor::None)
                stage.groundDepthList.emplace_back(
                    &BuildRow(go, type, where.first, kind.floor == RowFloor::Walkway));
            // A kind without a build method is floor only. The call goes through the member
            // pointer to the override in this class.
            if (kind.build) (this->*kind.build)(kind, where);
        }
        // Drops the pointers to the finished stage, so nothing built later can be attached to it
        // by mistake.
        building_ = {};
        go.SetActive(false);
        return stage;
    }

    // Makes one floor tile: the row object carries the solid box on the Ground layer, and a child
    // object carries the cell that moves and is drawn. Because they are separate, the cell can
    // slide in and out without moving the box.
    GroundDepth& BuildRow(GameObject& stageObj, GroundType type, float row, bool walkway) {
        GameObject& go =
            GameObject::Create("Row" + std::to_string(static_cast<int>(row)), &stageObj.transform());
        Vec2 center = geo_.RowCenter(type, row);
        go.transform().SetLocalPosition(center);
        go.SetTag("GroundDepth");
        auto& collider = Box(go, {s_.cellSize, s_.cellSize}, {}, false, "Ground");
        GroundDepth* depth = nullptr;
        if (walkway) {
            auto& walker = go.AddComponent<Map_MovingWalker>();
            // Shown, the walkway lies at the row centre. With a showCellPosX of 3 and an inward
            // direction of (0, 1), a row centred at (x, y) hides at (x, y - 3). The x setting is
            // used on all grounds, whichever axis they move along.
            walker.showPosition = center;
            // Walkways arrive and leave from the outer side, as the cells do.
            walker.hidePosition = Vec2(center) - CourseGeometry::Inward(type) * s_.showCellPosX;
            depth = &walker;
        } else {
            depth = &go.AddComponent<GroundDepth>();
        }
        depth->boxCollider2D = &collider;
        GameObject& cellObj = GameObject::Create("Cell", &go.transform());
        Cell& cell = cellObj.AddComponent<Cell>();
        // Only the row's collider carries runners; the cell's gives the tile its size.
        auto& cellBox = cellObj.AddComponent<engine::BoxCollider2D>(Vec2{s_.cellSize, s_.cellSize});
        cellBox.SetEnabled(false);
        cell.boxCollider2D = &cellBox;
        CourseLook::Cell(cellObj, s_.cellSize, Along(type), CourseGeometry::Inward(type), walkway);
        depth->AddCell(cell);
        go.SetActive(false);
        return *depth;
    }

    // The thorn starts hidden at the row centre, inside the floor, and its shown place is above
    // that row. Both positions are in the ground's frame, since the stage object is left at its
    // default place.
    void Thorn(const HazardRow& kind, RowStretch where) override {
        const GroundType type = building_.ground;
        const float row = where.first;
        GameObject& go = GameObject::Create("Thorn" + std::to_string(static_cast<int>(row)),
                                            &building_.stageObj->transform());
        Map_Thorn& thorn = go.AddComponent<Map_Thorn>();
        // Half the thorn's height above the floor puts its foot on the floor: a thorn 0.4 high has
        // its centre at 0.2.
        thorn.showPosition = geo_.AboveRow(type, row, s_.thornHeight / 2);
        thorn.hidePosition = geo_.RowCenter(type, row);
        go.transform().SetLocalPosition(thorn.hidePosition);
        // The box is smaller than the picture, so a near miss doesn't count as a hit. With a cell
        // of 0.5 and a height of 0.4 it is 0.3 by 0.32, while the picture is given 0.45 by 0.4.
        Box(go, Size(type, s_.cellSize * 0.6f, s_.thornHeight * 0.8f), {}, false, kind.layer);
        // The picture hangs on its own child, so a scale set on that child leaves the collider on
        // the parent as it is.
        GameObject& scaler = GameObject::Create("Scaler", &go.transform());
        kind.look(scaler, {s_.cellSize * 0.9f, s_.thornHeight}, Along(type), CourseGeometry::Inward(type));
        thorn.scalerTransform = &scaler.transform();
        go.SetActive(false);
        building_.stage->AddMapThorn(thorn);
    }

    // Makes the pad with its trigger and a separate end point. The end point is a child of the
    // stage and not of the pad, so it doesn't move with the pad.
    void Pad(const HazardRow& kind, RowStretch where) override {
        const GroundType type = building_.ground;
        const float row = where.first;
        const std::vector<PadLanding>& landings = building_.layout->landings;
        // Pads take the stage's landing points in row order. When these run out, the pad leads to
        // row 0 of the opposite ground: with two pads and one landing point, the first takes that
        // point and the second the fallback.
        const PadLanding target = building_.landing < landings.size() ? landings[building_.landing++]
                                                                      : PadLanding{OppositeGround(type), 0};
        GameObject& stageObj = *building_.stageObj;
        GameObject& go =
            GameObject::Create("Jump" + std::to_string(static_cast<int>(row)), &stageObj.transform());
        // With its centre 0.1 above the floor, the trigger of depth 0.3 reaches from 0.05 below
        // the surface to 0.25 above it, so a runner on the floor passes through it.
        go.transform().SetLocalPosition(geo_.AboveRow(type, row, 0.1f));
        Box(go, Size(type, s_.cellSize * 0.9f, 0.3f), {}, true, kind.layer);
        Map_Jump& pad = go.AddComponent<Map_Jump>();
        GameObject& visual = GameObject::Create("Pad", &go.transform());
        kind.look(visual, {s_.cellSize * 0.9f, 0}, Along(type), CourseGeometry::Inward(type));
        pad.animator = &go.AddComponent<engine::Animator>("anim/Map_Jump");
        GameObject& end =
            GameObject::Create("JumpEnd" + std::to_string(static_cast<int>(row)), &stageObj.transform());
        // Set in world coordinates, because the landing point lies over another ground while the
        // object is a child of this one. Half the runner's height above the floor is where the
        // centre of a standing runner is: 0.25 for a height of 0.5.
        end.transform().SetPosition(
            geo_.WorldAboveRow(target.ground, static_cast<float>(target.row), s_.runnerHeight / 2));
        pad.jumpEndPointTransform = &end.transform();
        // A pad stays out once shown (its hide leaves it so), so it starts out too: the stage's first
        // show is then like every later one, and a run plays the same whatever stages came before.
        building_.stage->AddJump(pad);
    }

    // Lays a whole run of gap rows as one dead zone and one bridge of the same length, so there
    // are no seams between the rows. The bridge starts switched off, which leaves the gap open.
    void Gap(const HazardRow& kind, RowStretch where) override {
        const GroundType type = building_.ground;
        GameObject& stageObj = *building_.stageObj;
        GroundStage& stage = *building_.stage;
        const float firstRow = where.first;
        // The centre of the stretch, counted in rows: three rows from row 4 give 5, and two rows
        // give 4.5, the edge between them. The length is then 1.5 or 1 with a cell of 0.5.
        const float middle = firstRow + (where.rows - 1) / 2;
        const float length = where.rows * s_.cellSize;
        const Vec2 inward = CourseGeometry::Inward(type);
        GameObject& zoneObj = GameObject::Create("DeadZone" + std::to_string(static_cast<int>(firstRow)),
                                                 &stageObj.transform());
        // The zone's box is 0.04 shorter than the gap, which leaves 0.02 free at each end, so it
        // doesn't reach over the floor of the neighbouring rows.
        zoneObj.transform().SetLocalPosition(geo_.RowCenter(type, middle));
        // Reaching a little above the floor, so a runner that runs into the gap meets it at once.
        auto& zoneBox =
            Box(zoneObj, Size(type, length - 0.04f, s_.cellSize), inward * 0.05f, true, kind.layer);
        DeadZone& zone = zoneObj.AddComponent<DeadZone>();
        zone._boxCollider2D = &zoneBox;
        stage.deadZoneList.emplace_back(&zone);

        GameObject& bridgeObj =
            GameObject::Create("Bridge" + std::to_string(static_cast<int>(firstRow)), &stageObj.transform());
        bridgeObj.transform().SetLocalPosition(geo_.RowCenter(type, middle));
        // As deep as a row's box and centred on the same line, so the top of the bridge is level
        // with the floor on both sides and a runner crosses without a step.
        Box(bridgeObj, Size(type, length, s_.cellSize), {}, false, "Ground");
        GameObject& plank = GameObject::Create("Plank", &bridgeObj.transform());
        plank.transform().SetLocalPosition(inward * (s_.cellSize * 0.25f));
        // The picture is asked for 0.3 of a cell longer than the gap, while the collider above
        // keeps the exact length.
        kind.look(plank, {length + s_.cellSize * 0.3f, s_.cellSize * 0.45f}, Along(type), inward);
        Map_Bridge& bridge = bridgeObj.AddComponent<Map_Bridge>();
        bridge.animator = &bridgeObj.AddComponent<engine::Animator>("anim/Map_Bridge");
        bridgeObj.SetActive(false);
        stage.bridgeList.emplace_back(&bridge);
    }

    void TutorialTrigger(const HazardRow& kind, RowStretch where) override {
        BuildTrigger(where.first, "TutorialCollider", kind.layer).AddComponent<TutorialCollider>();
    }

    void HideTrigger(const HazardRow& kind, RowStretch where) override {
        BuildTrigger(where.first, "HideGroundDepthChecker", kind.layer)
            .AddComponent<HideGroundDepthChecker>();
    }

    // Places a full-height trigger over a row and returns it, so the caller can add the component
    // that reacts to it. It isn't put in a stage list or switched off itself; being a child of the
    // stage, it is inactive while the stage is.
    GameObject& BuildTrigger(float row, const char* name, const char* layer) {
        const GroundType type = building_.ground;
        GameObject& go = GameObject::Create(name, &building_.stageObj->transform());
        go.transform().SetLocalPosition(geo_.AboveRow(type, row, kTriggerHeight / 2));
        Box(go, Size(type, s_.cellSize, kTriggerHeight), {}, true, layer);
        return go;
    }

    BaseItem& BuildItem(GroundType type) {
        GameObject& go = GameObject::Create("Item" + Helper::EnumToString(type), &out_.root->transform());
        BaseItem& item = go.AddComponent<BaseItem>();
        Box(go, {0.8f, 0.8f}, {}, true, "Item");
        GameObject& pivot = GameObject::Create("Pivot", &go.transform());
        item.pivotTransform = &pivot.transform();
        // Each picture is listed with its item type. An item type that is added to the game needs
        // an entry here too, or the holder has no picture for it.
        for (ItemType kind : {ItemType::Gigantism, ItemType::Bridge, ItemType::FeverTime}) {
            GameObject& visual = GameObject::Create(Helper::EnumToString(kind), &pivot.transform());
            CourseLook::Item(visual, kind, 0.8f);
            item.itemElementArray.push_back({kind, &visual});
        }
        go.SetActive(false);
        return item;
    }

    // Coins hang under the common coins object and not under their ground, so their places are
    // worked out in course coordinates with WorldAboveRow. A ground without coin sets still gets
    // an entry, with an empty list.
    void BuildCoins(const GroundLayout& g, GameObject& coinsObj) {
        CoinSpawnData entry;
        entry.groundType = g.groundType;
        int setIndex = 0;
        for (const CoinSetLayout& set : g.coinSets) {
            // The running number keeps the names apart when a ground has several sets of one coin
            // type.
            GameObject& setObj =
                GameObject::Create("Coins" + Helper::EnumToString(g.groundType) + "_" +
                                       std::to_string(++setIndex) + "_" + Helper::EnumToString(set.coinType),
                                   &coinsObj.transform());
            for (const CoinLayout& c : set.coins) {
                GameObject& coinObj = GameObject::Create("Coin", &setObj.transform());
                // A negative height stands for the course's default, and the loader sets -1 when
                // none is written. So "5" puts the coin at coinHeight over row 5, while "5:0" puts
                // it at the floor.
                float height = c.height >= 0 ? c.height : s_.coinHeight;
                coinObj.transform().SetLocalPosition(
                    geo_.WorldAboveRow(g.groundType, static_cast<float>(c.row), height));
                Box(coinObj, {0.4f, 0.4f}, {}, true, "Coin");
                Coin& coin = coinObj.AddComponent<Coin>();
                GameObject& image = GameObject::Create("Image", &coinObj.transform());
                GameObject& burst = GameObject::Create("Burst", &coinObj.transform());
                CourseLook::Coin(image, burst, 0.36f);
                burst.SetActive(false);
                coin.coinImageTransform = &image.transform();
                // The coin object is its own scaler, so scaling it takes the image and the burst
                // along.
                coin.scaler = &coinObj.transform();
                coin.triggerParticleObj = &burst;
                coin.horizontalMoveOffset = s_.cellSize;
                coin.verticalMoveOffset = s_.cellSize;
            }
            // The set is switched as a whole: its coins stay active themselves and appear when the
            // set object is switched on.
            setObj.SetActive(false);
            entry.coinTypeDataArray.push_back({set.coinType, &setObj});
        }
        out_.coinController->coinSpawnArray.push_back(std::move(entry));
    }

    // The stage being laid, for its devices.
    struct Building {
        GameObject* stageObj = nullptr;
        GroundStage* stage = nullptr;
        GroundType ground = GroundType::Down;
        const StageLayout* layout = nullptr;
        size_t landing = 0; // the next pad's landing point
    };

    const CourseLayout& layout_;
    const CourseSettings& s_;
    CourseGeometry geo_;
    BuiltCourse out_;
    Building building_;
};

// Every line starts with its own line break and indent, so the result can be added straight after
// a heading; an empty list gives an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += "\n  " + line;
    return out;
}

} // namespace

std::filesystem::path CourseFile() {
    return engine::Resources::ContentRoot() / "course" / "course.txt";
}

// Stops at the first step that fails. The validator therefore sees only a layout that was read
// without errors, and a missing configuration is reported as such and not as a broken rule.
common::Result<CourseLayout> LoadCheckedCourse(const std::filesystem::path& courseFile) {
    CourseLayout layout;
    std::vector<std::string> errors;
    if (!LoadCourseLayout(courseFile, layout, errors))
        return common::Fail("The course cannot be read:" + JoinLines(errors));
    const GameConfigData* game = GameConfigData::Instance();
    const PlayerConfigData* player = PlayerConfigData::Load();
    if (!game || !player)
        return common::Fail("The course cannot be checked: the game or runner configuration is missing");
    errors = ValidateCourse(layout, *game, *player);
    if (!errors.empty()) return common::Fail("The course breaks its rules:" + JoinLines(errors));
    return layout;
}

// Doesn't check the layout, so the caller should have passed it through the validator. The builder
// lives only for this expression, well within the lifetime of the layout it refers to.
BuiltCourse BuildCourse(const CourseLayout& layout, engine::Transform* parent) {
    return Builder(layout, parent).Build();
}

common::Result<BuiltCourse> BuildCourseFromContent(engine::Transform* parent) {
    common::Result<CourseLayout> layout = LoadCheckedCourse();
    if (!layout) return layout.Error();
    return BuildCourse(*layout, parent);
}

} // namespace Korvel::Tumbra
