/*
 * Checks how a model that is already built follows changes: package lists that arrive, go or are
 * updated, and a refresh group that is signalled. Package notifications are only queued when they
 * come in, and the pages change when ProcessPackageNotifyQueue runs, which the tests call
 * themselves. A refresh event acts as soon as its group is signalled. Pages are named by their
 * index in SetupData.pages, so much of the checking is about which slots are kept, emptied or
 * appended.
 */
#include "tests/host/forms/forms_fixture.h"

#include "common/event.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/package_notify.h"
#include "engine/forms/refresh_events.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/events.h"
#include "tests/firmware/nvram.h"

using namespace forms_test;
using ifr::Builder;

namespace {

// Takes the index passed to FrontEnd.SelectFormPage; it lives out here so that the handler needs
// no capture.
size_t Selected = 0;

// A missing variable counts as 0. At most 8 bytes are copied, and shorter data leaves the
// remaining bytes at 0.
uint64_t StoredDynamicPageCount()
{
    const auto* variable = sim::FindVariable(u"DynamicPageCount", DynamicPageCountGuid);
    uint64_t count = 0;
    if (variable)
        std::memcpy(&count, variable->data.data(), std::min<size_t>(variable->data.size(), sizeof(count)));
    return count;
}

// Counts only pages in use, because a removed page leaves its slot in the table and the table's
// size would not show the removal.
size_t LivePages()
{
    return static_cast<size_t>(std::ranges::count_if(SetupData.pages, IsLivePage));
}

// Form 1 holds just a link to form 2, and form 2 has as many check boxes as asked for. Each takes
// one byte from offset 0 on, so the 16-byte store has room for 16.
Builder TwoForms(size_t controlsOnSecond)
{
    Builder forms;
    forms.FormSet(TestFormSet, FormSetTitle).VarStore(1, 16, "TestStore");
    forms.Form(1, 2).Ref({.prompt = 3, .id = 0x70}, 2).End();
    forms.Form(2, 2);
    for (size_t i = 0; i < controlsOnSecond; ++i)
        forms
            .CheckBox({.prompt = 3,
                       .id = static_cast<EFI_QUESTION_ID>(0x71 + i),
                       .varStore = 1,
                       .offset = static_cast<uint16_t>(i)})
            .End();
    return forms.End().End();
}

} // namespace

TEST_CASE("a package list that arrives later is queued, then added between two actions, and removed again")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    const size_t before = LivePages();
    sim::FormDriver driver;
    driver.buffer.assign(16, 0);
    driver.Publish(PackageListOf(StandardForms()));
    CHECK(PackageNotificationsQueued);
    // Publishing alone must not touch the pages; they change when the queue is processed.
    CHECK(LivePages() == before);
    ProcessPackageNotifyQueue();
    CHECK(!PackageNotificationsQueued);
    const size_t page = Fixture::FindPage(driver.hii);
    // 0 would mean that the page was not found, and the index is used below.
    REQUIRE(page != 0);
    CHECK(LivePages() == before + 1);
    CHECK(StoredDynamicPageCount() == 1);

    // Makes the page that is about to vanish the current one, so that its removal has to send the
    // front end elsewhere.
    CurrentPageIndex = static_cast<uint32_t>(page);
    FrontEnd.SelectFormPage = [](size_t index) { Selected = index; };
    driver.Remove();
    ProcessPackageNotifyQueue();
    // The front end is sent from the page that went to the page of form sets added at run time.
    CHECK(!RemovedPageRecord.pending);
    CHECK(RemovedPageRecord.handle == driver.hii);
    CHECK(RemovedPageRecord.form == 1);
    CHECK(Selected == DynamicParentPageId);
    // The slot stays in the table with its handle cleared, so the indices of the other pages do
    // not shift.
    CHECK(SetupData.pages[page]->handle == nullptr);
    CHECK(LivePages() == before);
    CHECK(StoredDynamicPageCount() == 0);
}

TEST_CASE("a package list that comes and goes before the next action leaves no trace")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    // The size of the table, not the count of live pages, so that even an emptied slot left behind
    // would be noticed.
    const size_t pages = SetupData.pages.size();
    sim::FormDriver driver;
    driver.Publish(PackageListOf(StandardForms()));
    driver.Remove();
    CHECK(QueuedPackageNotifications() != 0);
    ProcessPackageNotifyQueue();
    CHECK(QueuedPackageNotifications() == 0);
    CHECK(SetupData.pages.size() == pages);
}

TEST_CASE("an updated form set keeps the ids of the pages that kept their controls")
{
    Fixture fixture{TwoForms(2)};
    const size_t first = fixture.page;
    const auto* link = fixture.Control(0x70);
    REQUIRE(link);
    // The link's destination is the index of form 2's page, which the updates below must keep or
    // replace.
    const uint16_t second = link->destinationPageId;
    REQUIRE(second != NoPage);
    const size_t pages = SetupData.pages.size();

    // The same forms again: both pages keep their slots.
    fixture.driver.Update(PackageListOf(TwoForms(2)));
    ProcessPackageNotifyQueue();
    CHECK(SetupData.pages.size() == pages);
    CHECK(SetupData.pages[first]->handle == fixture.driver.hii);
    CHECK(SetupData.pages[second]->handle == fixture.driver.hii);
    CHECK(fixture.Control(0x70)->destinationPageId == second);

    // Another control count: that page is appended, and the link follows it.
    fixture.driver.Update(PackageListOf(TwoForms(3)));
    ProcessPackageNotifyQueue();
    // Form 2 went from 2 controls to 3, so its page takes a new slot at the end and the old slot
    // is emptied. Form 1 still has one control and stays where it was.
    CHECK(SetupData.pages.size() == pages + 1);
    CHECK(SetupData.pages[first]->handle == fixture.driver.hii);
    CHECK(SetupData.pages[second]->handle == nullptr);
    const uint16_t moved = fixture.Control(0x70)->destinationPageId;
    // The destination must be a valid index before it is used as one.
    REQUIRE(moved < SetupData.pages.size());
    CHECK(SetupData.pages[moved]->formId == 2);
    CHECK(SetupData.pages[moved]->controlCount == 3);
}

TEST_CASE("a refresh group reloads its questions, and its events go with the model")
{
    constexpr EFI_GUID Group = "0D1E2F30-4152-4364-8576-8798A9BACBDC"_guid;
    Builder forms;
    // Byte 12 is not used by the standard questions. The refresh op stands inside the check box's
    // scope and so ties the group to this question.
    forms.CheckBox({.prompt = 3, .id = 0xA0, .varStore = 1, .offset = 12})
        .Op(EFI_IFR_REFRESH_ID_OP, ifr::Body{}.Guid(Group))
        .End();
    Fixture fixture{StandardForms(forms)};
    REQUIRE(RefreshEventCount() == 1);
    CurrentPageIndex = static_cast<uint32_t>(fixture.page);
    // Cleared first, so that a true value below can only come from the signal.
    CurrentPageChanged = false;
    // Changed behind the engine's back; the new value can reach the control only if the signal
    // reloads it.
    fixture.driver.buffer[12] = 1;
    SignalEventGroup(Group);
    uint8_t value = 0;
    GetControlValue(fixture.Control(0xA0)->variableId, 12, 1, &value);
    CHECK(value == 1);
    CHECK(CurrentPageChanged);

    const size_t events = sim::OpenEventCount();
    FreeSetupModel();
    CHECK(RefreshEventCount() == 0);
    // Exactly one event fewer: the group's event is closed and the others stay open.
    CHECK(sim::OpenEventCount() == events - 1);
}
