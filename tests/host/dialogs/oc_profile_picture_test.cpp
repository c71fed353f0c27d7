// The profile page as it looks over the advanced mode.
#include "engine/post/post_state.h"
#include "engine/startup.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/files/volume_list.h"
#include "frontend/profiles/oc_profile_page.h"
#include "tests/firmware/file_systems.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"

using namespace fixture;

TEST_CASE("the profile page shows the firmware, the drive, the folder's profiles and the keys")
{
    // The stick is added before power-on, so it is there when the volume list is made. The list
    // shows time, size and name, so filler bytes will do as content.
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
    stick.files[u"GAMING.CMO"] = std::vector<uint8_t>(84, 1);
    stick.times[u"GAMING.CMO"] = EFI_TIME{2026, 12, 18, 21, 40, 0, 0, 0, 0, 0, 0};
    // The backslash in the name is what makes PROFILES appear as a folder.
    stick.files[u"PROFILES\\QUIET.CMO"] = std::vector<uint8_t>(84, 2);
    // By UEFI's rule a Timeout of 0xFFFF means waiting without a limit.
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    PowerOnIntoSetup();
    REQUIRE(InitVolumeList() == EFI_SUCCESS);
    ShowOcProfilePage();
    REQUIRE(OcProfilePopupRoot);
    ShowDialogPage(OcProfilePopupRoot);
    sim::RunFor(600);
    // The picture is saved before the comparison, so it is there to look at when the comparison
    // fails.
    SavePicture("build/host/oc_profile_page.png");
    CHECK(MatchesReference("dialogs/oc_profile_page"));
}
