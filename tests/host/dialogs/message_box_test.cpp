/*
 * Tests the message box through its entry points by ids and by texts, with scripted steps as the
 * user. Each box runs one modal loop, and the steps are used up in order across the boxes of a
 * case, so the second step answers the second box. A step looks at the page while the box is open
 * and then presses a button. The boxes share one page, so what is removed or moved for one box has
 * to be put back for the next.
 */
#include "frontend/dialogs/message_box.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/popup_state.h"

TEST_CASE("a box with OK alone has it at 480 and no Cancel, and the next box has both again")
{
    DialogFixture screen;
    REQUIRE(BuildMessageBoxPage() == EFI_SUCCESS);
    // Both start with values that the checks below would reject, so the checks also show that the
    // step ran.
    bool cancelShown = true;
    int32_t okX = 0;
    screen.steps = {
        [&] {
            CHECK(ModalDialogActive == 1);
            cancelShown = FindNodeByOwnId(MessageBoxPage, MessageBoxCancelId) != nullptr;
            okX = MessageBoxOkStyleX();
            CHECK(TextOf(MessageBoxPage, MessageBoxTitleId) == 71);
            CHECK(TextOf(MessageBoxPage, MessageBoxTextId) == 74);
            Press(MessageBoxPage, MessageBoxOkId);
        },
        [&] { Press(MessageBoxPage, MessageBoxCancelId); },
    };
    CHECK(ShowMessageBox({71, 74}, MessageBoxOk) == 0);
    CHECK_FALSE(cancelShown);
    CHECK(okX == MessageBoxLoneOkX);
    CHECK(ModalDialogActive == 0);
    CHECK(screen.returns == 1);

    // The position is already back before the next box is opened.
    CHECK(MessageBoxOkStyleX() == MessageBoxOkX);
    CHECK(ShowMessageBox({71, 74}, MessageBoxOkCancel) == 1);
    // The page keeps its labels after the box has closed, so they can still be read here.
    CHECK(TextOf(MessageBoxPage, MessageBoxOkId) == 56);
    CHECK(TextOf(MessageBoxPage, MessageBoxCancelId) == 57);
}

TEST_CASE("Yes answers 0, No 1, and a box left any other way 1")
{
    DialogFixture screen;
    REQUIRE(BuildMessageBoxPage() == EFI_SUCCESS);
    screen.steps = {
        [] {
            CHECK(TextOf(MessageBoxPage, MessageBoxOkId) == 58);
            CHECK(TextOf(MessageBoxPage, MessageBoxCancelId) == 59);
            Press(MessageBoxPage, MessageBoxOkId);
        },
        [] { Press(MessageBoxPage, MessageBoxCancelId); },
        nullptr,
    };
    // 7 is not an answer of the box, so the 0 checked below must have been written by the call.
    uint8_t answer = 7;
    CHECK(ShowMessageBoxByIds(48, 49, MessageBoxYesNo, &answer) == EFI_SUCCESS);
    CHECK(answer == 0);
    CHECK(ShowMessageBoxByIds(48, 49, MessageBoxYesNo, &answer) == EFI_SUCCESS);
    CHECK(answer == 1);
    // The third step is empty, so the loop ends with no button pressed, and that counts as No.
    CHECK(ShowMessageBoxByIds(48, 49, MessageBoxYesNo, &answer) == EFI_SUCCESS);
    CHECK(answer == 1);
}

TEST_CASE("the text wrappers reuse one pair of strings")
{
    DialogFixture screen;
    REQUIRE(BuildMessageBoxPage() == EFI_SUCCESS);
    EFI_STRING_ID first[2]{};
    EFI_STRING_ID second[2]{};
    screen.steps = {
        [&] {
            first[0] = TextOf(MessageBoxPage, MessageBoxTitleId);
            first[1] = TextOf(MessageBoxPage, MessageBoxTextId);
            Press(MessageBoxPage, MessageBoxOkId);
        },
        [&] {
            second[0] = TextOf(MessageBoxPage, MessageBoxTitleId);
            second[1] = TextOf(MessageBoxPage, MessageBoxTextId);
            Press(MessageBoxPage, MessageBoxOkId);
        },
    };
    uint8_t answer = 1;
    ShowMessageBoxByTexts(u"Update", u"Flash the new image?", MessageBoxOkCancel, &answer);
    CHECK(answer == 0);
    // Null is passed by a caller that does not want the answer. The new text takes the place of
    // the old one under the same string id, so repeated boxes do not use up ids.
    ShowMessageBoxByTexts(u"Update", u"Done.", MessageBoxOk, nullptr);
    CHECK(first[0] != 0);
    CHECK(first[0] != first[1]);
    CHECK(second[0] == first[0]);
    CHECK(second[1] == first[1]);
}
