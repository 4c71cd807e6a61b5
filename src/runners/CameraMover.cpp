/*
 * Moves the camera between a close view and the whole-course view recorded one frame after Start.
 * Position and size are tweened separately, on the transform and on the camera, and each change of
 * view kills both before starting its own. A shake belongs to the mover instead, so it has to be
 * stopped explicitly, which puts the camera back on its mark.
 */
#include "runners/CameraMover.h"

#include <cmath>

#include "core/GameConfigData.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraLetterbox.h"
#include "engine/render/RenderTweens.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"

CameraMover* CameraMover::OnMainCamera() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->GetComponent<CameraMover>() : nullptr;
}

engine::Camera* CameraMover::MainCam() {
    if (!mainCam) mainCam = engine::Camera::main();
    if (!mainCam) mainCam = GetComponent<engine::Camera>();
    return mainCam;
}

// Without a config the duration is zero.
float CameraMover::ChangeDuration() const {
    const auto* config = Korvel::Tumbra::GameConfigData::Instance();
    return config ? config->CameraChangeDuration() : 0.0f;
}

void CameraMover::Start() {
    letterbox_ = GetComponent<engine::CameraLetterbox>();
    StartRoutine([this] { return RecordNextFrame(); });
}

// Waiting a frame lets changes made to the camera during its first frame count. recorded_ is set
// last, so IsRecorded() means both values are ready; FocusGameView depends on them, as the size is
// 0 until then.
engine::Task<void> CameraMover::RecordNextFrame() {
    co_await engine::NextFrame();
    initPosition = transform().position();
    if (engine::Camera* cam = MainCam()) initOrthoSize = cam->orthographicSize();
    recorded_ = true;
}

void CameraMover::SetBars(bool on) {
    if (letterbox_) letterbox_->bars().SetActive(on);
}

void CameraMover::Shake() {
    if (engine::Tweens::IsTweening(&transform())) return;
    // Ends a running shake before the rest position is read; otherwise a shaken position would be
    // stored as the mark.
    StopShake();
    shakeRest_ = transform().position();
    shake_ = engine::Tweens::Virtual(0, 1, ShakeDuration, [this](float t) {
        // A fixed pattern: two sines out of step on the axes, fading out to nothing at the end.
        const float fade = (1 - t) * (1 - t);
        // Halfway through, the fade is 0.25, so the camera swings at most 0.03 units on each axis.
        const float a = ShakeAmplitude * fade;
        transform().SetPosition(shakeRest_ +
                                engine::Vec3{a * std::sin(t * 38.0f), a * std::sin(t * 29.0f + 1.3f), 0});
    });
    // A shake cut short still leaves the camera on its mark; one that dies with the mover touches nothing.
    shake_.SetUpdate(true).SetTarget(*this).OnKill([self = engine::Ref<CameraMover>(this)] {
        if (self) self->transform().SetPosition(self->shakeRest_);
    });
}

void CameraMover::StopShake() {
    if (shake_.IsActive()) shake_.Kill();
    shake_ = {};
}

// The shake stops first so that its return to the mark cannot undo the new position.
void CameraMover::FocusPlayer(bool useLerp) {
    StopShake();
    SetBars(false);
    engine::Camera* cam = MainCam();
    engine::Tweens::Kill(&transform());
    if (cam) engine::Tweens::Kill(cam);
    if (useLerp) {
        engine::DOMove(transform(), playerFocusPosition, ChangeDuration());
        if (cam) engine::DOOrthoSize(*cam, playerFocusOrthoSize, ChangeDuration());
        return;
    }
    transform().SetPosition(playerFocusPosition);
    if (cam) cam->SetOrthographicSize(playerFocusOrthoSize);
}

engine::Task<void> CameraMover::FocusGameView() {
    StopShake();
    SetBars(true);
    engine::Camera* cam = MainCam();
    engine::Tweens::Kill(&transform());
    engine::DOMove(transform(), initPosition, ChangeDuration());
    if (!cam) co_return;
    engine::Tweens::Kill(cam);
    // The size tween dies with the camera, which ends the wait.
    engine::Tween size = engine::DOOrthoSize(*cam, initOrthoSize, ChangeDuration());
    // Only the zoom is awaited; the move was given the same duration.
    co_await size.AwaitCompletion();
}
