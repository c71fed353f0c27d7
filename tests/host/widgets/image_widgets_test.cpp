/*
 * Checks four picture items: a button, an animated icon, a fading image and a picture with a
 * label. Input and simulated time go through the item scene, and the results are read from the
 * report record or from the items' views. The animations move only while rounds of the loop run,
 * so each check on them follows such rounds.
 */
#include "tests/firmware/clock.h"
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/image_button.h"
#include "toolkit/widgets/labeled_state_image.h"

TEST_CASE("an image button reports activation by click and Enter, but not while disabled")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_ID, 1800, 2)
        .Number(LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_ID + 1, 1801, 2);
    auto* button = MakeItem<CImageButton>(100, 100, 48, 48, 8, attributes.List());
    Click(120, 120);
    // The key goes to whatever has the focus, so the button gets it first. Click and Enter then
    // make one report each.
    CApplication::GetInstance()->SetFocus(button->GetWidget());
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
    button->SetItemState(ItemState::Disabled);
    Click(120, 120);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
}

TEST_CASE("a running fan icon steps through its pictures, one per period")
{
    MakeItemScene();
    auto* icon = MakeItem<CAnimatedIcon>(100, 100, 48, 48, 8);
    icon->SetStyle(0);
    CHECK(icon->CurrentImageId() == 1844);
    icon->SetRunning(true);
    std::vector<uint16_t> seen{icon->CurrentImageId()};
    // Only changes are collected, so the length of a period does not matter. The limit of 300 ends
    // the loop if the icon stands still; seven entries cover six pictures and the return to the
    // first.
    for (int i = 0; i < 300 && seen.size() < 7; ++i) {
        sim::AdvanceTime(1);
        RunRounds(1);
        if (icon->CurrentImageId() != seen.back())
            seen.push_back(icon->CurrentImageId());
    }
    CHECK(seen == std::vector<uint16_t>{1844, 1843, 1842, 1841, 1840, 1839, 1844});

    icon->SetFixedImage(1900);
    RunFor(100);
    CHECK(icon->CurrentImageId() == 1900);
    // With a fixed picture the icon turns instead of changing pictures, in steps of 24 degrees, or
    // 15 to a full turn.
    CHECK(icon->GetAngle() % 24 == 0);
    icon->SetRunning(false);
    CHECK(icon->GetAngle() == 0);
    // A picture that even the fallback cannot stand in for draws nothing, and does not fail.
    icon->SetFixedImage(0xFFFF);
    RunRounds(2);
}

TEST_CASE("a fade image slides the new picture in over the fading old one")
{
    MakeItemScene();
    auto* image = MakeItem<CFadeImage>(100, 100, 200, 100, 8);
    CWidget* front = image->GetFrontView();
    image->SetImageId(1850);
    image->StartTransition();
    RunFor(200);
    // Ranges are used because the exact place depends on how the rounds fall; they only prove that
    // the slide and the fade are both under way.
    CHECK(front->GetX() > 50);
    CHECK(front->GetX() < 150);
    CHECK(image->GetBackView()->GetAlpha() > 80);
    CHECK(image->GetBackView()->GetAlpha() < 180);
    RunFor(250);
    CHECK(front->GetX() == 0);
    CHECK(image->GetBackView()->GetAlpha() == 0);
}

TEST_CASE("a labelled picture centres its text unless it is placed")
{
    MakeItemScene();
    auto* centred = MakeItem<CLabeledStateImage>(100, 100, 103, 100, 8);
    // Two characters and the terminator take 3 * 2 = 6 bytes.
    centred->SetValue(PoolText(u"42"), 6);
    CHECK(centred->GetText() == u"42");
    CWidget* label = centred->LabelWidget();
    // The centre across is 50, although half of 103 would be 51.
    CHECK(label->GetX() == 50 - label->GetWidth() / 2);
    CHECK(label->GetY() == 50 - label->GetHeight() / 2);

    Attributes placed;
    // The value under 403 becomes the label's x and the one under 404 its y; the -1 is taken as a
    // real position, as the last check shows.
    placed.Number(static_cast<LayoutAttr>(403), 10).Number(static_cast<LayoutAttr>(404), -1);
    auto* other = MakeItem<CLabeledStateImage>(300, 100, 100, 100, 8, placed.List());
    other->SetValue(PoolText(u"7"), 4);
    CHECK(other->LabelWidget()->GetX() == 10);
    // An empty text empties the label.
    other->SetValue(PoolText(u""), 2);
    CHECK(ViewOf(static_cast<CTextLabel*>(other->LabelWidget()->GetOwner())->text).empty());
    CHECK(other->LabelWidget()->GetY() == -1);
}
