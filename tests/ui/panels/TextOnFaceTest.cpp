// Every text of the screens reads on the face it is drawn on, at both ends of a face's gradient: 4.5:1,
// or 3:1 for text of 72 px and more or bold from 56 px. Text straight on the sky or the course is the
// style's contrast table's to check.
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/Contrast.h"

namespace {

class TextOnFaceTest : public PanelsTest {};

// The nearest image at or above the text that is drawn as a face: opaque and no picture.
const engine::Image* FaceOf(const engine::Text& text) {
    for (const engine::Transform* t = &text.transform(); t; t = t->parent()) {
        const engine::Image* image = t->gameObject().GetComponent<engine::Image>();
        if (image && image->sprite().empty() && image->color().a > 0)
            return image->color().a == 1 ? image : nullptr;
    }
    return nullptr;
}

TEST_F(TextOnFaceTest, EveryTextReadsOnItsFace) {
    int checked = 0;
    for (const engine::Text* text : engine::SceneManager::Instance().FindObjectsOfType<engine::Text>(true)) {
        const engine::Image* face = FaceOf(*text);
        if (!face) continue;
        const float needed = text->fontSize >= 72 || (text->bold && text->fontSize >= 56) ? 3.0f : 4.5f;
        std::vector<engine::Color> behind = {face->color()};
        if (face->gradient != engine::GradientDirection::None) behind.push_back(face->gradientColor);
        for (const engine::Color& colour : behind)
            EXPECT_GE(test_support::Contrast(text->color(), colour), needed)
                << text->gameObject().name() << " '" << text->text() << "' on " << face->gameObject().name();
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

} // namespace
