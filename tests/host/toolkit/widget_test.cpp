#include "tests/host/support/test.h"
#include "tests/host/toolkit/scene.h"
#include "toolkit/compositor.h"
#include "toolkit/layout_manager.h"
#include "toolkit/ref.h"

#include <random>

namespace {

int Destroyed = 0;

struct Counted : Probe {
    using Probe::Probe;
    ~Counted() override { ++Destroyed; }
};

// A widget that paints itself in one colour.
CWidget* Block(CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color)
{
    auto* widget = new CWidget(parent);
    widget->SetX(x);
    widget->SetY(y);
    widget->SetWidth(width);
    widget->SetHeight(height);
    widget->SetBackgroundColor(color);
    return widget;
}

// Places its children in a column and records what it is told.
struct Column : CLayoutManager {
    void Layout(CWidget* container) override
    {
        int32_t y = 0;
        for (CWidget* child = container->GetFirstChild(); child; child = child->GetNextSibling()) {
            child->SetY(y);
            y += child->GetHeight();
        }
    }
    void OnChildRemoved(CWidget* container, CWidget* child) override
    {
        removedWasAlive = child->ReferenceCount() > 0 && child->GetParent() == nullptr;
        CLayoutManager::OnChildRemoved(container, child);
    }
    bool removedWasAlive = false;
};

} // namespace

TEST_CASE("a component lives as long as its widget, and a parent owns its children")
{
    MakeScene();
    auto* probe = new Counted(PageLayer());
    CWidget* widget = probe->widget;
    CHECK(widget->ReferenceCount() == 1);
    CHECK(probe->ReferenceCount() == 1);
    PageLayer()->RemoveChild(widget);
    CHECK(Destroyed == 1);

    // A handler that destroys its own widget finishes on a component that is still there.
    struct SelfRemoving : Probe {
        using Probe::Probe;
        void OnClick(const PointerEvent&) override { widget->GetParent()->RemoveChild(widget); }
    };
    auto* doomed = new SelfRemoving(PageLayer(), 0, 0, 50, 50);
    doomed->widget->OnClick({});
    CHECK(PageLayer()->GetFirstChild() == nullptr);
}

TEST_CASE("a layout manager hears of a removed child while it lives, and its order list loses it")
{
    MakeScene();
    auto* container = Block(PageLayer(), 0, 0, 100, 300, 0xFF202020);
    auto* column = new Column;
    container->SetLayoutManager(column);
    column->Release();
    CWidget* rows[3];
    for (CWidget*& row : rows) {
        row = Block(container, 0, 0, 100, 20, 0xFFFFFFFF);
        container->NotifyChildAdded(row);
    }
    CHECK(rows[2]->GetY() == 40);
    container->RemoveChild(rows[1]);
    CHECK(column->removedWasAlive);
    CHECK(column->OrderCount() == 2);
    CHECK(rows[2]->GetY() == 20);
    column->ApplyOrder(container);
    CHECK(container->GetFirstChild() == rows[0]);
    CHECK(rows[0]->GetNextSibling() == rows[2]);
    CHECK(container->GetLastChild() == rows[2]);
}

TEST_CASE("alpha multiplies down the tree, and clipping bounds both drawing and hit testing")
{
    MakeScene();
    auto* parent = Block(PageLayer(), 100, 100, 100, 100, 0);
    parent->SetAlpha(128);
    auto* white = Block(parent, 0, 0, 50, 50, 0xFFFFFFFF);
    white->SetAlpha(128);
    CHECK(white->GetEffectiveAlpha() == 64);
    RunRounds(2);
    CHECK(ScreenAt(110, 110) == 0xFF404040);

    auto* frame = Block(PageLayer(), 300, 300, 50, 50, 0xFF0000FF);
    auto* sticking = Block(frame, 40, 40, 40, 40, 0xFFFF0000);
    sticking->SetAcceptsPointer(true);
    RunRounds(2);
    CHECK(ScreenAt(360, 360) == 0xFFFF0000);
    CHECK(PageLayer()->HitTest(360, 360, false) == sticking);
    frame->SetClipChildren(true);
    RunRounds(2);
    CHECK(ScreenAt(360, 360) == 0xFF000000);
    CHECK(ScreenAt(345, 345) == 0xFFFF0000);
    CHECK(PageLayer()->HitTest(360, 360, false) != sticking);
}

TEST_CASE("a hidden or removed widget leaves no pixels behind")
{
    MakeScene();
    auto* red = Block(PageLayer(), 10, 10, 30, 30, 0xFFFF0000);
    auto* green = Block(PageLayer(), 100, 10, 30, 30, 0xFF00FF00);
    RunRounds(2);
    CHECK(ScreenAt(20, 20) == 0xFFFF0000);
    red->SetVisible(false);
    PageLayer()->RemoveChild(green);
    RunRounds(2);
    CHECK(ScreenAt(20, 20) == 0xFF000000);
    CHECK(ScreenAt(110, 20) == 0xFF000000);
}

TEST_CASE("dirty rectangles never overlap, and too many become the whole screen")
{
    MakeScene();
    RunRounds(2);
    CCompositor* compositor = CCompositor::GetInstance();
    compositor->AddDirtyRect(gfx::Rect{0, 0, 10, 10});
    compositor->AddDirtyRect(gfx::Rect{20, 0, 30, 10});
    compositor->AddDirtyRect(gfx::Rect{5, 5, 25, 8}); // bridges both
    REQUIRE(compositor->DirtyRectCount() == 1);
    CHECK(compositor->DirtyRect(0) == gfx::Rect{0, 0, 30, 10});
    compositor->AddDirtyRect(gfx::Rect{2000, 0, 2010, 10}); // off the screen
    CHECK(compositor->DirtyRectCount() == 1);
    for (int i = 1; i < 40; ++i)
        compositor->AddDirtyRect(gfx::Rect::Sized(float(i * 20), 100, 10, 10));
    CHECK(compositor->DirtyRectCount() == 40);
    compositor->AddDirtyRect(gfx::Rect{0, 500, 10, 510});
    REQUIRE(compositor->DirtyRectCount() == 1);
    CHECK(compositor->DirtyRect(0) == gfx::Rect{0, 0, 1024, 768});
}

TEST_CASE("an idle round sends nothing to the screen")
{
    MakeScene();
    Block(PageLayer(), 10, 10, 30, 30, 0xFFFF0000);
    RunRounds(3);
    sim::Blts().clear();
    RunRounds(5);
    CHECK(sim::Blts().empty());
}

TEST_CASE("a screen composed from dirty rectangles equals the same screen composed whole")
{
    MakeScene();
    std::mt19937 random{12345};
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>{low, high}(random); };
    std::vector<CWidget*> widgets;
    for (int i = 0; i < 12; ++i) {
        CWidget* parent =
            widgets.empty() || pick(0, 2) == 0 ? PageLayer() : widgets[size_t(pick(0, int(widgets.size()) - 1))];
        auto* widget = Block(parent, pick(-50, 900), pick(-50, 700), pick(10, 200), pick(10, 200),
                             uint32_t(pick(0x40, 0xFF)) << 24 | uint32_t(pick(0, 0xFFFFFF)));
        widget->SetAlpha(uint8_t(pick(60, 255)));
        widgets.push_back(widget);
    }
    RunRounds(2);
    for (int step = 0; step < 60; ++step) {
        CWidget* widget = widgets[size_t(pick(0, int(widgets.size()) - 1))];
        switch (pick(0, 4)) {
        case 0:
            widget->SetX(widget->GetX() + pick(-80, 80));
            break;
        case 1:
            widget->SetY(widget->GetY() + pick(-80, 80));
            break;
        case 2:
            widget->SetVisible(!widget->GetVisible());
            break;
        case 3:
            widget->SetAlpha(uint8_t(pick(0, 255)));
            break;
        default:
            if (widget->GetParent() && widgets.size() > 3) {
                std::erase_if(widgets, [widget](CWidget* w) { return widget->Contains(w); });
                widget->GetParent()->RemoveChild(widget);
            }
            break;
        }
        RunRounds(2);
    }
    const sim::Picture pieceByPiece = sim::Screen();
    CCompositor::GetInstance()->AddDirtyRect(gfx::Rect{0, 0, 1024, 768});
    RunRounds(2);
    CHECK((pieceByPiece.pixels == sim::Screen().pixels));
}
