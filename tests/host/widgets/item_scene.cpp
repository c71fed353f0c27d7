/*
 * Joins the toolkit's desktop and application to the simulated display, pointer and keyboard, and
 * drives them one round at a time. The input helpers change the simulated device and then run
 * rounds, so the items have reacted when the helper returns. What the items report passes through
 * RecordReport into a global list, which the tests query by event. MakeItemScene must come first,
 * as the other helpers work on the desktop and the pointer source it sets up.
 */
#include "tests/host/widgets/item_scene.h"

#include "tests/firmware/clock.h"
#include "tests/firmware/display.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"
#include "toolkit/desktop.h"
#include "toolkit/pointer_source.h"
#include "toolkit/screen_buffer.h"

std::vector<Report> Reports;
size_t ReportDataSize = 4;
std::function<void(const Report&)> OnReport;

namespace {

class ScenePointerSource final : public CPointerSource {
public:
    EFI_STATUS HandlePointerState(POINTER_STATE* state) override
    {
        uint32_t x = 0, y = 0, z = 0, buttons = 0;
        service->GetPosition(service, &x, &y, &z);
        service->GetButtonCode(service, &buttons);
        // An unchanged state counts as no input, so the loop gets one event per change and not one
        // per poll.
        if (x == lastX && y == lastY && buttons == lastButtons)
            return EFI_NOT_READY;
        lastX = x, lastY = y, lastButtons = buttons;
        *state = {int32_t(x), int32_t(y), uint8_t(buttons & POINTER_BUTTON_PRIMARY ? 1 : 0), 0, 0, 0, 0};
        return EFI_SUCCESS;
    }

private:
    // No real position equals these values, so the first poll counts as a change.
    uint32_t lastX = UINT32_MAX, lastY = UINT32_MAX, lastButtons = 0;
};

} // namespace

CWidget* MakeItemScene()
{
    sim::InstallPointerService();
    const auto& info = *sim::GraphicsOutput().Mode->Info;
    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    // The screen gets its output and size before the desktop is built to that size.
    screen->graphicsOutput = &sim::GraphicsOutput();
    screen->screenWidth = info.HorizontalResolution;
    screen->screenHeight = info.VerticalResolution;
    CDesktop* desktop = CDesktop::GetInstance();
    REQUIRE(desktop->Build(info.HorizontalResolution, info.VerticalResolution));
    // The application keeps a pointer to the source after this function returns, so it has to be
    // static.
    static ScenePointerSource source;
    source.service = &sim::PointerService();
    CApplication::GetInstance()->pointerSource = &source;
    RunRounds(1);
    return desktop->GetWidget();
}

CWidget* PageLayer()
{
    return CDesktop::GetInstance()->GetWidget();
}

void RunRounds(int count)
{
    for (int i = 0; i < count; ++i) {
        // This makes RunModal come back after one pass; it is cleared again so that other calls
        // are not affected.
        SinglePassModal = 1;
        CApplication::GetInstance()->RunModal();
        SinglePassModal = 0;
    }
}

void RunFor(uint32_t milliseconds)
{
    // Each pass counts as 5 but advances the clock by 4: RunFor(150) makes 30 rounds and advances
    // it by 120. A length below 5 still gives one round, and 0 gives none.
    for (uint32_t passed = 0; passed < milliseconds; passed += 5) {
        sim::AdvanceTime(4);
        RunRounds(1);
    }
}

void Key(uint16_t scanCode, uint32_t shift)
{
    sim::PressKey(scanCode, shift);
    RunRounds(2);
}

void Key(char16_t character, uint32_t shift)
{
    sim::PressKey(character, shift);
    RunRounds(2);
}

void PointTo(int32_t x, int32_t y)
{
    sim::MovePointer(uint32_t(x), uint32_t(y));
    RunRounds(2);
}

void Click(int32_t x, int32_t y)
{
    PointTo(x, y);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    // Without rounds between press and release the pointer source would find the button up both
    // times and report no click.
    RunRounds(2);
    sim::SetPointerButtons(0);
    RunRounds(2);
}

void RecordReport(uint64_t userData, uint32_t* event, void* data)
{
    int64_t value = -1;
    // One and two bytes are read as unsigned, four as signed: 0xFFFF becomes 65535, but 0xFFFFFFFF
    // becomes -1, the same as no data.
    if (data)
        value = ReportDataSize == 1   ? *static_cast<const uint8_t*>(data)
                : ReportDataSize == 2 ? *static_cast<const uint16_t*>(data)
                                      : *static_cast<const int32_t*>(data);
    const Report report{userData, *event, value};
    Reports.push_back(report);
    // The report is stored before the callback runs, and nothing of the item is touched
    // afterwards, so the callback may delete the item.
    if (OnReport)
        OnReport(report);
}

std::vector<Report> ReportsOf(uint32_t event)
{
    std::vector<Report> found;
    for (const auto& report : Reports) {
        if (report.event == event)
            found.push_back(report);
    }
    return found;
}

Attributes& Attributes::Number(LayoutAttr code, int32_t value, uint16_t length)
{
    LAYOUT_ATTRIBUTE node{code, length, nullptr, {}};
    // Four bytes are copied whatever the length says; the length only tells the reader how many of
    // them count.
    std::memcpy(node.value, &value, sizeof(value));
    nodes.push_back(node);
    return *this;
}

Attributes& Attributes::Guid(LayoutAttr code, const EFI_GUID& guid)
{
    LAYOUT_ATTRIBUTE node{code, sizeof(EFI_GUID), nullptr, {}};
    std::memcpy(node.value, &guid, sizeof(guid));
    nodes.push_back(node);
    return *this;
}

const LAYOUT_ATTRIBUTE* Attributes::List()
{
    // The nodes are linked only here, because adding one can move the whole array. After a further
    // node the list must be fetched anew. Writing i + 1 keeps an empty list from wrapping below
    // zero.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i].next = &nodes[i + 1];
    return nodes.empty() ? nullptr : nodes.data();
}

void* PoolText(WideView text)
{
    // The block is zeroed and one character longer than the text, which supplies the terminator;
    // an empty text still takes two bytes.
    auto* copy = static_cast<char16_t*>(AllocZeroedPool((text.size() + 1) * sizeof(char16_t)));
    std::copy(text.begin(), text.end(), copy);
    return copy;
}

EventSink::EventSink(CWidget* parent, int32_t width, int32_t height)
{
    widget = new CWidget(parent);
    widget->SetOwner(this);
    widget->SetWidth(width);
    widget->SetHeight(height);
    // Gives up the creation reference once the widget has its owner, as MakeItem does for items.
    Release();
}

CWidget* Focused()
{
    CFocusManager* manager = CSetupItemWidget::FocusManager();
    // Without a focus manager the answer is null, the same as when nothing has the focus.
    return manager ? manager->FocusedWidget() : nullptr;
}
