/*
 * Tests the profile page, which saves the board's tuning profile to a USB stick, loads it back and
 * writes a text report of the settings. Page builds a small setup model, adds a simulated stick
 * and puts Handle in OcProfileHandler, so that Driver records what the page hands over. A case
 * scripts the edit box and the message boxes as steps, then calls a list's callback or PressKey.
 * The count in loops picks the next step and also tells whether the page ran its own loop again or
 * ended.
 */
#include "board/drivers/oc_profile_client.h"
#include "common/services.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/setup_model.h"
#include "engine/setup_services.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/files/volume_list.h"
#include "frontend/profiles/oc_profile_page.h"
#include "frontend/profiles/profile_paths.h"
#include "frontend/profiles/settings_report.h"
#include "protocols/setup_services.h"
#include "tests/firmware/file_systems.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID TuningSettings = "C05FBA7D-7A92-49E0-BCEE-233B14DCA803"_guid;
constexpr uint16_t F2 = 0x0C;
// In UEFI the top bit marks the shift state as valid, and 0x4 is the bit of a Control key. F2
// alone saves the profile; together with this state it writes the report.
constexpr uint32_t LeftCtrl = 0x80000004;

std::vector<uint8_t> Raw(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The board driver's side: what it was handed to load, what it gives to save, and its answer to a load.
struct Driver {
    std::vector<std::vector<uint8_t>> loaded;
    std::vector<uint8_t> profile = Raw("PROFILE-1");
    uint64_t answer = 0;
    bool givesNothing = false;
};
// The handler gets no context argument, so Handle reaches its test data through this pointer,
// which Page sets to its own driver.
Driver* TheDriver;

// Operation 0 is a load: buffer and size are input, and the bytes are copied so that they can be
// compared after the caller's buffer is gone. Any other operation is a save: both are output, and
// the buffer points into the driver's own vector, so the caller must not free it. A save returns 0
// even with nothing to give; the null buffer and the size 0 tell the caller.
uint64_t Handle(uint64_t operation, uint64_t* size, void** buffer)
{
    if (operation == 0) {
        const auto* bytes = static_cast<const uint8_t*>(*buffer);
        TheDriver->loaded.emplace_back(bytes, bytes + *size);
        return TheDriver->answer;
    }
    *buffer = TheDriver->givesNothing ? nullptr : TheDriver->profile.data();
    *size = TheDriver->givesNothing ? 0 : TheDriver->profile.size();
    return 0;
}

// A file of the stick by its name in any case, as FAT finds it; empty when there is none.
std::vector<uint8_t> FileOf(const sim::FileSystemVolume& volume, std::u16string_view name)
{
    // Letters from A to Z alone are folded, which is enough for the names used here. A path with a
    // folder, such as OC\B.cmo, is compared whole.
    const auto folded = [](std::u16string_view text) {
        std::u16string out{text};
        for (char16_t& c : out)
            c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
        return out;
    };
    for (const auto& [path, data] : volume.files)
        if (folded(path) == folded(name))
            return data;
    return {};
}

std::u16string Shown(EFI_STRING_ID id)
{
    return std::u16string{GetHiiString(OwnPackageList(), id).View()};
}

// The page on a USB stick that lies after the simulated board's own volumes, with a setting page of the setup.
struct Page : DialogFixture {
    sim::FormDriver forms;
    sim::FileSystemVolume* stick = nullptr;
    Driver driver;
    std::u16string root;
    std::vector<std::pair<EFI_STRING_ID, std::u16string>> boxes;

    Page()
    {
        TheDriver = &driver;
        ifr::Builder ifr;
        ifr.FormSet(ENGINE_FORMSET_GUID, forms_test::FormSetTitle).VarStore(1, 16, "TestStore").Form(0x3000, 2);
        ifr.OneOf({.prompt = 3, .id = 0x10, .varStore = 1, .offset = 0})
            .Option(14, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
            .Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
            .End();
        ifr.Numeric({.prompt = 13, .id = 0x11, .varStore = 1, .offset = 2}, 0, 1000, 1, 1).End();
        ifr.End();
        // The exit page's settings are none of the report's.
        ifr.Form(0x2762, 2);
        ifr.Numeric({.prompt = 16, .id = 0x12, .varStore = 1, .offset = 4}, 0, 1000, 1, 1).End();
        ifr.End().End();
        // The start values are choice 1 at offset 0, the number 16 at offset 2 and 0 at offset 4.
        forms.buffer.assign(16, 0);
        forms.buffer[0] = 1;
        forms.buffer[2] = 0x10;
        forms.Publish(
            ifr::PackageList(ENGINE_FORMSET_GUID, {ifr.Package(), ifr::StringPackage("en-US", forms_test::Texts)}));
        REQUIRE(BuildSetupModel() == EFI_SUCCESS);

        // The count taken before the stick is added is the stick's own number: with no volume
        // before it, root becomes fs0:\. It is written as a single digit, so this works for up to
        // nine earlier volumes.
        const size_t before = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid).size();
        stick = &sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
        stick->writable = true;
        root = u"fs" + std::u16string(1, char16_t(u'0' + before)) + u":\\";
        OcProfileHandler = Handle;
        // A fixed clock makes the report's time line predictable. 2047 is UEFI's value for an
        // unspecified time zone.
        EFI_TIME time{2026, 12, 18, 3, 15, 7, 0, 0, 2047, 0, 0};
        REQUIRE(RuntimeServices->SetTime(&time) == EFI_SUCCESS);
    }

    void Open()
    {
        // The volume list has to be there before the page, which starts in the root of a listed
        // drive.
        REQUIRE(InitVolumeList() == EFI_SUCCESS);
        ShowOcProfilePage();
        REQUIRE(OcProfilePopupRoot);
    }

    std::vector<std::u16string> Rows(uint32_t ownId)
    {
        PAGE_NODE* node = FindNodeByOwnId(OcProfilePopupRoot, ownId);
        REQUIRE(node);
        // The texts are copied into strings, so a result stays usable after the page has filled
        // its list anew.
        const auto* list = static_cast<const LIST_ITEM_PAYLOAD*>(node->item->payload);
        std::vector<std::u16string> rows;
        for (uint16_t i = 0; i < list->count; ++i)
            rows.emplace_back(list->texts[i]);
        return rows;
    }

    // Hands the list's callback a number as the widget would: from 0 up it is a row, -1 asks for
    // the names, and -2 is Esc.
    void Choose(uint32_t ownId, int32_t row)
    {
        PAGE_NODE* node = FindNodeByOwnId(OcProfilePopupRoot, ownId);
        REQUIRE(node);
        node->item->Layout()->second(node->item, &row);
    }

    // Each loop of a box notes what it says and answers Yes or OK.
    std::function<void()> Answer()
    {
        // The step refers to this Page, so it may run only while the Page is alive. Title and text
        // are read before the press, while the box is still open. Yes and OK share one id, so one
        // step serves both kinds of box.
        return [this] {
            REQUIRE(MessageBoxPage);
            boxes.emplace_back(TextOf(MessageBoxPage, MessageBoxTitleId),
                               Shown(TextOf(MessageBoxPage, MessageBoxTextId)));
            Press(MessageBoxPage, MessageBoxOkId);
        };
    }

    std::function<void()> Type(std::u16string name)
    {
        return [name] {
            PAGE_NODE* field = FindNodeByOwnId(EditBoxPage, EditBoxFieldId);
            REQUIRE(field);
            // The callback takes a pointer to changeable characters, so each run works on a fresh
            // copy. The name itself lives in the step, which runs after Type has returned.
            std::u16string typed = name;
            field->item->Layout()->second(field->item, typed.data());
        };
    }

    void PressKey(uint16_t scanCode, uint32_t shift = 0)
    {
        // SaveOcProfile takes no key as an argument and goes by the application's last key, so
        // that has to be set first. Clearing it beforehand keeps the rest of an earlier key out.
        CApplication* application = CApplication::GetInstance();
        application->lastKey = {};
        application->lastKey.Key.ScanCode = scanCode;
        application->lastKey.KeyState.KeyShiftState = shift;
        SaveOcProfile();
    }

    std::u16string PathShown() { return Shown(663); }
};

size_t NodeCount()
{
    size_t count = 1;
    ForEachNode(OcProfilePopupRoot, [&](PAGE_NODE*) { ++count; });
    return count;
}

} // namespace

TEST_CASE("list lines, folder paths and typed names")
{
    // The size of a file and the mark of a folder end in the same column, and the size given for a
    // folder is not shown.
    CHECK(ProfileListLine(EFI_TIME{2024, 3, 5, 9, 7, 0, 0, 0, 0, 0, 0}, false, 1234, u"A.CMO") ==
          u"03/05/2024 09:07           1234        A.CMO");
    CHECK(ProfileListLine(EFI_TIME{2024, 11, 25, 19, 30, 0, 0, 0, 0, 0, 0}, true, 0, u"OC") ==
          u"11/25/2024 19:30          <DIR>        OC");

    // Leaving cuts the path after the last backslash but one. At the root of a volume nothing is
    // cut, and the call still returns true.
    const struct {
        std::u16string_view before, after;
    } ups[] = {{u"fs0:\\A\\B\\", u"fs0:\\A\\"}, {u"fs1:\\PROFILES\\", u"fs1:\\"}, {u"fs1:\\", u"fs1:\\"}};
    for (const auto& [before, after] : ups) {
        char16_t path[ProfilePathCharacters] = {};
        std::copy(before.begin(), before.end(), path);
        CHECK(LeaveProfileFolder(path));
        CHECK(std::u16string_view{path} == after);
    }

    // A folder that would make the path longer than it may be leaves it as it was.
    char16_t path[ProfilePathCharacters] = u"fs1:\\";
    CHECK(EnterProfileFolder(path, u"OC"));
    CHECK(std::u16string_view{path} == u"fs1:\\OC\\");
    // 8 characters, the folder and its backslash fill the 350 with the terminator; one more does not fit.
    char16_t full[ProfilePathCharacters] = u"fs1:\\OC\\";
    CHECK(EnterProfileFolder(full, std::u16string(ProfilePathCharacters - 10, u'd').c_str()));
    CHECK(std::u16string_view{full}.size() == ProfilePathCharacters - 1);
    // With 341 characters the sum is 8 + 341 + 1 + 1 = 351, one over the limit.
    const std::u16string deep(ProfilePathCharacters - 9, u'd');
    CHECK_FALSE(EnterProfileFolder(path, deep.c_str()));
    CHECK(std::u16string_view{path} == u"fs1:\\OC\\");

    // A typed name has to stay inside the open folder, so separators, drive prefixes and the names
    // of one or two dots are refused, along with wildcards and other characters that FAT does not
    // allow. Blanks and dots inside a name are fine.
    for (const char16_t* bad : {u"", u"..", u".", u"..\\x", u"a/b", u"fs0:x", u"a*", u"a?", u"a|b", u"<a>", u"\"a\""})
        CHECK_FALSE(IsPlainFileName(bad));
    for (const char16_t* good : {u"A", u"mine", u"my profile.1"})
        CHECK(IsPlainFileName(good));
}

TEST_CASE("the page shows the stick's folders and profiles, and the firmware it runs")
{
    Page page;
    page.stick->files[u"A.CMO"] = std::vector<uint8_t>(1234, 1);
    page.stick->times[u"A.CMO"] = EFI_TIME{2024, 3, 5, 9, 7, 0, 0, 0, 0, 0, 0};
    // This file must not show up: the list takes folders and profiles, not other files.
    page.stick->files[u"notes.txt"] = Raw("x");
    page.stick->files[u"OC\\B.cmo"] = Raw("BB");
    page.Open();

    CHECK(NodeCount() == 23);
    // Files come before folders, which the row numbers in the next case depend on. The folder was
    // given no time, so its date shows as zeros.
    CHECK(page.Rows(OcProfileFileListId) == std::vector<std::u16string>{
                                                u"03/05/2024 09:07           1234        A.CMO",
                                                u"00/00/0 00:00          <DIR>        OC",
                                            });
    CHECK(page.PathShown() == u"File Path: " + page.root);
    CHECK(Shown(666) == u"Model:  VK-X570 Pro");
    CHECK(Shown(668) == u"Version:  1.04");
    CHECK(Shown(670).starts_with(u"Date: "));
    // The drive list asks for its names before it is laid out.
    page.Choose(OcProfileDriveListId, -1);
    CHECK(page.Rows(OcProfileDriveListId) == std::vector<std::u16string>{u"fs0:\\ [USB 8 MB]"});

    // Without the frame's picture the page has one node fewer.
    OcProfileHideFramePicture = 1;
    // The setting takes effect while the page is built, so the page has to be built again.
    BuildOcProfilePage();
    CHECK(FindNodeByOwnId(OcProfilePopupRoot, OcProfileFramePictureId) == nullptr);
    CHECK(NodeCount() == 22);
}

TEST_CASE("folders are entered and left, and a stale row or a vanished folder keeps the page as it was")
{
    Page page;
    page.stick->files[u"OC\\B.cmo"] = Raw("BB");
    page.stick->files[u"OC\\DEEP\\C.CMO"] = Raw("C");
    page.Open();
    // OC is the single entry of the root, hence row 0; inside OC, row 0 is the way back up.
    page.Choose(OcProfileFileListId, 0);
    CHECK(std::u16string{OcProfilePath} == page.root + u"OC\\");
    CHECK(page.Rows(OcProfileFileListId).size() == 3); // "..", B.cmo and DEEP
    CHECK(page.Rows(OcProfileFileListId)[0].ends_with(u"<DIR>        .."));
    page.Choose(OcProfileFileListId, 0);
    CHECK(std::u16string{OcProfilePath} == page.root);

    // The stick changed under the page: the row is gone, and so is the folder.
    page.Choose(OcProfileFileListId, 5);
    CHECK(std::u16string{OcProfilePath} == page.root);
    page.Choose(OcProfileFileListId, 0);
    REQUIRE(std::u16string{OcProfilePath} == page.root + u"OC\\");
    page.stick->files.clear();
    // Another file keeps the volume from being empty, so it is the missing folder alone that stops
    // the page from entering.
    page.stick->files[u"other.txt"] = Raw("x");
    // Row 2 is DEEP in the list still shown. It can no longer be opened, so path and rows stay,
    // and the loop count below proves that no box came up.
    page.Choose(OcProfileFileListId, 2);
    CHECK(std::u16string{OcProfilePath} == page.root + u"OC\\");
    CHECK(page.Rows(OcProfileFileListId).size() == 3);
    CHECK(page.loops == 0);
}

TEST_CASE("F2 saves the driver's profile whole, and loading it gives the driver the same bytes")
{
    Page page;
    // The old file has 40 bytes and the new profile 9, so anything left of the old one would make
    // the comparison fail.
    page.stick->files[u"A.CMO"] = std::vector<uint8_t>(40, 0xEE);
    page.Open();
    page.steps = {page.Type(u"A"), page.Answer()};
    page.PressKey(F2);
    CHECK(FileOf(*page.stick, u"A.CMO") == page.driver.profile);
    REQUIRE(page.boxes.size() == 1);
    CHECK(page.boxes[0] ==
          std::pair<EFI_STRING_ID, std::u16string>{652, u"BIOS settings saved: " + page.root + u"A.CMO"});
    // The end steps keep the page: its loop is run again.
    CHECK(page.loops == 3);

    // Steps are found by the running count of loops, so three empty ones go in front, and the two
    // answers become steps 3 and 4.
    page.steps.assign(size_t(page.loops), nullptr);
    page.steps.push_back(page.Answer()); // Yes, load it
    page.steps.push_back(page.Answer()); // "loaded"
    page.Choose(OcProfileFileListId, 0);
    CHECK(page.driver.loaded == std::vector<std::vector<uint8_t>>{page.driver.profile});
    CHECK(page.boxes.back() == std::pair<EFI_STRING_ID, std::u16string>{671, u"BIOS settings loaded successfully!"});
    CHECK(page.stick->openFiles == 0);
}

TEST_CASE("the driver's answers to a load each have their box")
{
    // The answers -1, -2 and -3 travel as unsigned 64-bit numbers and have a reason of their own
    // in the text. 7 has none and gets the general sentence.
    const struct {
        uint64_t answer;
        std::u16string_view text;
    } cases[] = {
        {uint64_t(-1), u"O.C. Profile failed to load the profile. \n(File has been damaged)"},
        {uint64_t(-2), u"O.C. Profile failed to load the profile. \n(File is not for this platform)"},
        {uint64_t(-3), u"O.C. Profile failed to load the profile. \n(File is not for this CPU family)"},
        {7, u"O.C. Profile failed to load the profile."},
    };
    for (const auto& [answer, text] : cases) {
        Page page;
        page.stick->files[u"A.CMO"] = Raw("old");
        page.driver.answer = answer;
        page.Open();
        page.steps = {page.Answer(), page.Answer()};
        page.Choose(OcProfileFileListId, 0);
        // The first box asks whether to load, and the second gives the result.
        REQUIRE(page.boxes.size() == 2);
        CHECK(page.boxes[1].second == text);
        CHECK(page.stick->openFiles == 0);
        CHECK(page.loops == 3);
        // The popup root is a global that outlives the Page. Once it is cleared, the check in the
        // next round's Open proves that a new tree was built.
        OcProfilePopupRoot = nullptr;
    }
}

TEST_CASE("a save that cannot be made leaves the stick as it was")
{
    Page page;
    page.stick->files[u"A.CMO"] = Raw("keep");
    page.Open();
    // No name: nothing written, and the page stays.
    page.steps = {page.Type(u"")};
    page.PressKey(F2);
    CHECK(page.stick->files.size() == 1);
    CHECK(page.boxes.empty());
    // The loops are the edit box and then the page again, with no message box between them.
    CHECK(page.loops == 2);

    // A name that leads out of the folder is refused.
    page.loops = 0;
    // With loops back at 0, the new list of steps is used from its first entry.
    page.steps = {page.Type(u"..\\A"), page.Answer()};
    page.PressKey(F2);
    REQUIRE(page.boxes.size() == 1);
    CHECK(page.boxes[0].second == u"O.C. Profile failed to save the profile.");

    // A driver with nothing to give leaves the older profile in place.
    page.driver.givesNothing = true;
    page.loops = 0;
    page.steps = {page.Type(u"A"), page.Answer()};
    page.PressKey(F2);
    CHECK(page.boxes.back().second == u"O.C. Profile failed to save the profile.");
    // The old file must not be touched before the driver has given a profile, or its content would
    // be lost here.
    CHECK(FileOf(*page.stick, u"A.CMO") == Raw("keep"));

    // A stick that takes no file ends the page with the format's box.
    page.driver.givesNothing = false;
    page.stick->writable = false;
    page.loops = 0;
    page.steps = {page.Type(u"B"), page.Answer()};
    page.PressKey(F2);
    CHECK(page.boxes.back().second == u"USB flash drive with NTFS format is not supported.");
    // The two loops are the edit box and the message box. Unlike the failures above, this one does
    // not go back to the page.
    CHECK(page.loops == 2);
    CHECK(page.stick->openFiles == 0);

    // A stick with room for part of the profile says so, and keeps no cut profile behind.
    page.stick->writable = true;
    uint64_t used = 0;
    for (const auto& [name, data] : page.stick->files)
        used += data.size();
    // Room is left for half of the 9 bytes, which is 4 in whole numbers, so the file can be
    // started but not finished.
    page.stick->volumeSize = used + page.driver.profile.size() / 2;
    page.loops = 0;
    page.steps = {page.Type(u"C"), page.Answer()};
    page.PressKey(F2);
    CHECK(page.boxes.back().second == u"O.C. Profile failed to save the profile.");
    CHECK_FALSE(page.stick->files.contains(u"C.CMO"));
    CHECK(page.stick->openFiles == 0);
}

TEST_CASE("Ctrl+F2 writes the report of every setting as UTF-16 with a time line, replacing an older one")
{
    Page page;
    // The old report is 4000 bytes of z, which is 0x7A. Two of them left behind would read as the
    // one character 0x7A7A that is searched for below.
    page.stick->files[u"mine_setting.txt"] = std::vector<uint8_t>(4000, 'z');
    page.Open();
    page.steps = {page.Type(u"mine"), page.Answer()};
    page.PressKey(F2, LeftCtrl);
    const std::vector<uint8_t> file = FileOf(*page.stick, u"mine_setting.txt");
    // The setup's own settings, each with its value as the page shows it, and the old report's tail is gone.
    REQUIRE(file.size() % 2 == 0);
    const std::u16string text(reinterpret_cast<const char16_t*>(file.data()), file.size() / 2);
    // FF FE is the byte order mark of UTF-16 with the low byte first.
    CHECK(file[0] == 0xFF);
    CHECK(file[1] == 0xFE);
    CHECK(text.starts_with(u"\uFEFF[2026/12/18 03:15:07]\r\nTuning Mode [Normal]\r\nCPU Ratio Mode [Auto]\r\n"));
    CHECK(text.find(u"\r\nReference Clock (x0.1 MHz) [1000]\r\n") != std::u16string::npos);
    CHECK(text.ends_with(u"]\r\n"));
    CHECK(text.find(u'\u7A7A') == std::u16string::npos);
    // Every line after the time line is a setting and its value.
    size_t lines = 0;
    // The first line break ends the time line, so the walk starts behind it. The 2 added each time
    // steps over the carriage return and the line feed.
    for (size_t start = text.find(u"\r\n") + 2, end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
         start = end + 2, ++lines) {
        const std::u16string line = text.substr(start, end - start);
        CHECK(line.find(u" [") != std::u16string::npos);
        CHECK(line.ends_with(u"]"));
    }
    CHECK(lines >= 27);
    CHECK(page.boxes.back().second == u"BIOS settings saved: " + page.root + u"mine_setting.txt");
    // The report is gathered in globals, which must be empty again after the save so that the next
    // report starts afresh.
    CHECK(ReportLineCount == 0);
    CHECK(SettingsReportText == nullptr);
}

TEST_CASE("a stick too full for the settings report says so, closes the file and leaves no cut report")
{
    Page page;
    // Four bytes hold the byte order mark and one more character, so the report cannot fit.
    page.stick->volumeSize = 4;
    page.Open();
    page.steps = {page.Type(u"mine"), page.Answer()};
    page.PressKey(F2, LeftCtrl);
    REQUIRE(page.boxes.size() == 1);
    CHECK(page.boxes[0].second == u"O.C. Profile failed to save the profile.");
    CHECK(page.stick->openFiles == 0);
    CHECK(FileOf(*page.stick, u"mine_setting.txt").empty());
    // The page stays after the box.
    CHECK(page.loops == 3);
}

TEST_CASE("Esc on a list asks first, and only Yes leaves the page")
{
    Page page;
    page.Open();
    // Neither step presses a button. The first leaves the question unanswered, which counts as No,
    // and the second is the page's own loop.
    page.steps = {[] {}, [] {}};
    page.Choose(OcProfileFileListId, -2);
    CHECK(page.loops == 2); // the box said No; the page's loop runs again
    page.loops = 0;
    page.boxes.clear();
    page.steps = {page.Answer()};
    page.Choose(OcProfileDriveListId, -2);
    // The one loop is the question's box; after Yes the page's loop is not run again.
    CHECK(page.loops == 1);
    REQUIRE(page.boxes.size() == 1);
    CHECK(page.boxes[0].first == 655);
}

TEST_CASE("a board with volumes but none on USB gets the box and no page")
{
    DialogFixture screen;
    // This volume is added without a USB path, so a file system exists but there is no drive for
    // the page to offer.
    sim::AddFileSystem(u"DISK");
    EFI_STRING_ID title = 0;
    screen.steps = {[&] { title = TextOf(MessageBoxPage, MessageBoxTitleId); }};
    CHECK(LaunchOcProfilePage(reinterpret_cast<void*>(Handle)) == EFI_LOAD_ERROR);
    CHECK(title == 6144);
    CHECK(screen.loops == 1);
    CHECK(OcProfilePopupRoot == nullptr);
    // Nothing may be left behind by the refusal, neither a page nor entries in the volume list.
    CHECK(VolumeList.Count == 0);
}

TEST_CASE("the board's profile brings back the tuning settings it was saved with, and refuses another board's")
{
    Page page;
    // This takes the place of the recording Handle that Page put in, so from here on the board's
    // own code makes and checks the profile.
    OcProfileHandler = board::HandleOcProfile;
    page.Open();
    // The setup offers its services when it is entered, over the variables it read.
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    InstallSetupServices();
    auto* services = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    REQUIRE(services);
    void* cached = nullptr;
    size_t size = 0;
    // The pointer leads into the variable cache itself and not to a copy, so the board's handler
    // sees what is changed through it, and a load becomes visible through it too.
    REQUIRE(services->FindCachedVariable(u"VARSTORE_OCMR_SETTINGS_NAME", &TuningSettings, &cached, &size) ==
            EFI_SUCCESS);
    auto* settings = static_cast<uint8_t*>(cached);
    const std::vector<uint8_t> saved(settings, settings + size);

    page.steps = {page.Type(u"A"), page.Answer()};
    page.PressKey(F2);
    const std::vector<uint8_t> file = FileOf(*page.stick, u"A.CMO");
    REQUIRE(file.size() > 4);
    CHECK(std::memcmp(file.data(), "VKOC", 4) == 0);

    // The settings change, and the profile puts them back as they were.
    settings[0] ^= 1;
    settings[1] += 4;
    page.loops = 0;
    page.steps = {page.Answer(), page.Answer()};
    page.Choose(OcProfileFileListId, 0);
    CHECK(page.boxes.back().second == u"BIOS settings loaded successfully!");
    CHECK(std::vector<uint8_t>(settings, settings + size) == saved);

    // A file changed by one byte is damaged; one of another board says so, and neither touches the settings.
    struct Case {
        size_t offset;
        uint8_t value;
        std::u16string_view text;
    };
    for (const Case c :
         {Case{20, 0x55, u"(File has been damaged)"}, Case{6, 0x99, u"(File is not for this platform)"}}) {
        std::vector<uint8_t> other = file;
        // Byte 20 is changed without touching the sum at the end of the file, so the two no longer
        // agree. Byte 6 lies in the board field.
        other[c.offset] = c.value;
        if (c.offset == 6) {
            // The board field with the sum made right again: only the board is wrong.
            uint32_t sum = 0;
            // The sum adds up the bytes before the last four and is stored in those four. Adding 4
            // to i, instead of taking 4 from the size, keeps the comparison from wrapping round on
            // a very short file.
            for (size_t i = 0; i + 4 < other.size(); ++i)
                sum += other[i];
            std::memcpy(other.data() + other.size() - 4, &sum, 4);
        }
        // The stick is left with one file, so row 0 stands for the changed profile.
        page.stick->files.clear();
        page.stick->files[u"B.CMO"] = other;
        settings[2] ^= 0x10;
        const std::vector<uint8_t> before(settings, settings + size);
        page.loops = 0;
        page.steps = {page.Answer(), page.Answer()};
        page.Choose(OcProfileFileListId, 0);
        CHECK(page.boxes.back().second.ends_with(c.text));
        CHECK(std::vector<uint8_t>(settings, settings + size) == before);
    }
}
