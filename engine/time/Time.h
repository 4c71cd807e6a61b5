#pragma once
// Frame time of the current world. Game time is real time times the time scale; the real
// ("unscaled") values ignore the scale. Inside FixedUpdate, deltaTime is the fixed step.
namespace engine {

// A world's clock readings, kept by its frame loop.
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 1.0f / 60.0f; // one physics step a tick
    unsigned long long frameCount = 0;
    bool inFixed = false;
};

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
};

} // namespace engine
