#pragma once
// Frame time of the engine's single world. Game time is real time times the time scale; the real
// ("unscaled") values ignore the scale. Inside FixedUpdate, deltaTime is the fixed step.
namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup() { return unscaledTime(); }
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static unsigned long long frameCount();
    static bool inFixedTimeStep();

    // Written by the frame loop.
    static void BeginFrame(double realDelta);
    static void SetInFixedStep(bool on);
    static void Reset();
};

} // namespace engine
