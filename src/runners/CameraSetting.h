#pragma once
// Sizes an orthographic camera so that the design size fits the screen: the design width on a screen
// narrower than the design, the design height otherwise.
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}

namespace Korvel {

class CameraSetting : public engine::Component {
    TUMBRA_COMPONENT(CameraSetting)
public:
    bool isAwakeSetting = true;
    float gameWidth = 1080;
    float gameHeight = 1920;
    int unitSize = 100;
    engine::Camera* mainCamera = nullptr;
    float cameraWidthSize = 0;
    float cameraHeightSize = 0;

    void Start() override;
    void Refresh();
    void SetCamera(float width, float height, int pixelsPerUnit);
    void RemapReferences(const engine::CloneMap& map) override { map.Apply(mainCamera); }
};

} // namespace Korvel
