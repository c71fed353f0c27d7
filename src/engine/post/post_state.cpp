#include "engine/post/post_state.h"

PostPhase POST_STATUS = PostPhase::Loaded;
uint64_t PostFlowDepth;
uint32_t BootFlowValue;
uint8_t SetupEntryRequested;
uint8_t StayInSetup;
uint8_t SetupRunning;
uint8_t PostTextEnabled = 1;
AccessLevel SystemAccessLevel = AccessLevel::None;
uint32_t SetupStartPage;
uint64_t HotKeyBootOption = NoHotKeyBootOption;
Event SetupTimer;

void EnterLogoPhase()
{
    if (POST_STATUS <= PostPhase::GraphicalSetup)
        POST_STATUS = PostPhase::DrawingLogo;
}
