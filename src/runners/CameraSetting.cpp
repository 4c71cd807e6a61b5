/*
 * Chooses the orthographic size that keeps the whole design area visible, then stores the world
 * position of the view's top right corner.
 */
#include "runners/CameraSetting.h"

#include "engine/render/Camera.h"

namespace Korvel {

void CameraSetting::Start() {
    if (!isAwakeSetting) return;
    if (!mainCamera) mainCamera = engine::Camera::main();
    SetCamera(gameWidth, gameHeight, unitSize);
}

void CameraSetting::Refresh() {
    SetCamera(gameWidth, gameHeight, unitSize);
}

void CameraSetting::SetCamera(float width, float height, int pixelsPerUnit) {
    gameWidth = width;
    gameHeight = height;
    unitSize = pixelsPerUnit;
    if (!mainCamera || height <= 0 || pixelsPerUnit <= 0) return;
    const float screenAspect = mainCamera->aspect();
    const float designAspect = width / height;
    const float units = static_cast<float>(pixelsPerUnit);
    // The size is half the visible height. For 1080 x 1920 at 100 per unit, a screen aspect of 0.5
    // gives 5.4 / 0.5 = 10.8, and a wider 0.75 gives 9.6.
    mainCamera->SetOrthographicSize(designAspect > screenAspect ? 0.5f * width / units / screenAspect
                                                                : 0.5f * height / units);
    engine::Vec3 corner = mainCamera->ViewportToWorldPoint({1, 1, 0});
    cameraWidthSize = corner.x;
    cameraHeightSize = corner.y;
}

} // namespace Korvel
