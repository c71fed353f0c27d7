// Animations: a duration, an optional delay, looping and reversing, an easing function, and a listener that
// applies the eased progress. The manager ticks every running animation once per loop round.
#pragma once

#include "common/pool.h"
#include "toolkit/event_hook.h"

#include <cstdint>

class CAnimationListener {
public:
    virtual void OnAnimationStart(uint32_t) {}
    virtual void OnAnimationEnd(uint32_t) {}
    virtual void OnAnimationProgress(uint32_t id, double value) = 0;

protected:
    ~CAnimationListener() = default;
};

class CAnimation;
using EasingFunction = double (*)(const CAnimation& animation);

double EaseLinear(const CAnimation& animation);
double EaseOutQuad(const CAnimation& animation);
double EaseInCubic(const CAnimation& animation);

class CAnimation : public PoolObject {
public:
    static constexpr uint32_t NoCue = 0xFFFFFFFF;
    static constexpr size_t CueCount = 5;

    CAnimation(uint32_t durationMs, EasingFunction easing, CAnimationListener* listener, uint32_t listenerId = 0);
    // Gives up its slot in the manager.
    virtual ~CAnimation();
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    // Runs from now, in the slot it already holds or the first free one.
    void Start();
    // Clears running; the slot is kept for the next Start.
    void Stop();

    virtual void OnStart();
    virtual void OnStop() {}
    virtual void OnFinish();
    virtual void OnReverse() {}
    virtual void OnProgress();
    virtual void OnCue(uint32_t) {}

    uint64_t startTime = 0;
    uint64_t currentTime = 0;
    uint64_t pauseStart = 0;
    uint32_t duration = 0;
    bool loop = false;
    uint32_t delay = 0;
    bool reversed = false;
    bool autoReverse = false;
    bool running = false;
    double progress = 0;
    uint32_t cues[CueCount] = {NoCue, NoCue, NoCue, NoCue, NoCue};
    int32_t slot = -1;
    EasingFunction easing = EaseLinear;
    CAnimationListener* listener = nullptr;
    uint32_t listenerId = 0;
};

class CAnimationManager : public PoolObject, public CEventHook {
public:
    static constexpr int32_t SlotCount = 400;

    static CAnimationManager* GetInstance();
    static CAnimationManager* Existing();

    void Tick();
    void OnEventHook(uint32_t, uint32_t) override { Tick(); }

    bool running = false;
    int32_t hookIndex = -1;
    CAnimation* slots[SlotCount] = {};

private:
    CAnimationManager() = default;
};
