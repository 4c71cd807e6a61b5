#pragma once
// The main camera's two views: the close view of the local runner (title, after a reset) and the
// whole-course view (during a run), which the camera shows when the scene starts and records then.
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
class CameraLetterbox;
} // namespace engine

class CameraMover : public engine::Component {
    TUMBRA_COMPONENT(CameraMover)
public:
    CameraMover() = default;
    CameraMover(const CameraMover& o)
        : engine::Component(o), playerFocusPosition(o.playerFocusPosition),
          playerFocusOrthoSize(o.playerFocusOrthoSize) {}

    // The mover on the main camera, if any.
    static CameraMover* OnMainCamera();

    engine::Vec3 initPosition;
    float initOrthoSize = 0;
    engine::Vec3 playerFocusPosition;
    float playerFocusOrthoSize = 5;

    void FocusPlayer(bool useLerp);
    // Ends when the zoom out to the whole course does (at once when the mover goes away meanwhile).
    engine::Task<void> FocusGameView();
    bool IsRecorded() const { return recorded_; }
    // A few frames of small, fading shake in real time, ending exactly where the camera was. Skipped
    // while the camera is on its way between views, so a move never ends off its mark; a new move
    // ends the shake first.
    void Shake();
    bool IsShaking() const { return shake_.IsActive(); }
    static constexpr float ShakeDuration = 0.25f;
    static constexpr float ShakeAmplitude = 0.12f;

    void Start() override;

private:
    engine::Camera* MainCam();
    void SetBars(bool on);
    engine::Task<void> RecordNextFrame();
    float ChangeDuration() const;
    void StopShake();

    engine::Camera* mainCam = nullptr;
    engine::CameraLetterbox* letterbox_ = nullptr;
    bool recorded_ = false;
    engine::Tween shake_;
    engine::Vec3 shakeRest_;
};
