#include "toolkit/animation.h"

#include "toolkit/application.h"
#include "toolkit/clock.h"

namespace {

CAnimationManager* Instance = nullptr;

} // namespace

double EaseLinear(const CAnimation& animation)
{
    return animation.progress;
}

double EaseOutQuad(const CAnimation& animation)
{
    const double p = animation.progress;
    return p * (2 - p);
}

double EaseInCubic(const CAnimation& animation)
{
    const double p = animation.progress;
    return p * p * p;
}

CAnimation::CAnimation(uint32_t durationMs, EasingFunction easingFunction, CAnimationListener* animationListener,
                       uint32_t id)
    : duration{durationMs}, easing{easingFunction ? easingFunction : EaseLinear}, listener{animationListener},
      listenerId{id}
{
}

CAnimation::~CAnimation()
{
    if (CAnimationManager* manager = CAnimationManager::Existing()) {
        if (slot >= 0 && slot < CAnimationManager::SlotCount && manager->slots[slot] == this)
            manager->slots[slot] = nullptr;
    }
}

// An animation that holds a slot keeps it, so that it is never in two slots.
void CAnimation::Start()
{
    CAnimationManager* manager = CAnimationManager::GetInstance();
    startTime = ToolkitMilliseconds();
    pauseStart = 0;
    running = true;
    OnStart();
    if (!manager)
        return;
    if (slot < 0 || slot >= CAnimationManager::SlotCount || manager->slots[slot] != this) {
        slot = -1;
        for (int32_t i = 0; i < CAnimationManager::SlotCount; ++i) {
            if (manager->slots[i] == this || !manager->slots[i]) {
                manager->slots[i] = this;
                slot = i;
                break;
            }
        }
    }
    if (!manager->running) {
        manager->running = true;
        CApplication::GetInstance()->animationPending = true;
    }
}

void CAnimation::Stop()
{
    running = false;
    OnStop();
}

void CAnimation::OnStart()
{
    if (listener)
        listener->OnAnimationStart(listenerId);
}

void CAnimation::OnFinish()
{
    if (listener)
        listener->OnAnimationEnd(listenerId);
}

void CAnimation::OnProgress()
{
    if (listener)
        listener->OnAnimationProgress(listenerId, easing(*this));
}

CAnimationManager* CAnimationManager::GetInstance()
{
    if (!Instance) {
        Instance = new CAnimationManager;
        if (Instance)
            Instance->hookIndex = CApplication::GetInstance()->AddEventHook(Instance, EVENT_HOOK_ANIMATION, 0);
    }
    return Instance;
}

CAnimationManager* CAnimationManager::Existing()
{
    return Instance;
}

void CAnimationManager::Tick()
{
    const uint64_t now = ToolkitMilliseconds();
    bool anyRunning = false;
    for (CAnimation*& held : slots) {
        CAnimation* a = held;
        if (!a)
            continue;
        a->currentTime = now;
        if (!a->running) {
            if (a->pauseStart == 0)
                a->pauseStart = now;
            continue;
        }
        if (a->pauseStart != 0) {
            a->startTime += now - a->pauseStart;
            a->pauseStart = 0;
        }
        const uint32_t elapsed = uint32_t(now - a->startTime);
        for (uint32_t cue = 0; cue < CAnimation::CueCount; ++cue) {
            if (a->cues[cue] != CAnimation::NoCue && elapsed >= a->cues[cue]) {
                a->cues[cue] = CAnimation::NoCue;
                a->OnCue(cue);
            }
        }
        if (elapsed < uint64_t(a->delay) + a->duration) {
            // During the delay the progress holds at its start.
            const double share = elapsed < a->delay ? 0.0 : double(elapsed - a->delay) / a->duration;
            a->progress = a->reversed ? 1.0 - share : share;
            a->OnProgress();
        } else {
            a->progress = a->reversed ? 0.0 : 1.0;
            a->OnProgress();
            if (held != a)
                continue; // destroyed by its listener
            a->OnFinish();
            if (held != a)
                continue;
            if (a->autoReverse) {
                a->reversed = !a->reversed;
                a->startTime = ToolkitMilliseconds();
                a->OnReverse();
            } else if (a->loop) {
                a->startTime = ToolkitMilliseconds();
            } else {
                a->running = false;
            }
        }
        if (held == a && a->running)
            anyRunning = true;
    }
    running = anyRunning;
    if (anyRunning)
        CApplication::GetInstance()->animationPending = true;
}
