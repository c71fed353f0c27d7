#include "tests/firmware/memory.h"
#include "tests/host/support/test.h"
#include "tests/host/toolkit/scene.h"
#include "toolkit/compositor.h"
#include "toolkit/layout_manager.h"
#include "toolkit/ref.h"
#include "toolkit/shape_component.h"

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

    // A hidden subtree lets go of the surfaces in it, also of one moved in after it last let go.
    CHECK(red->GetCanvas() == nullptr);
    auto* blue = Block(PageLayer(), 200, 10, 30, 30, 0xFF0000FF);
    RunRounds(2);
    REQUIRE(blue->GetCanvas() != nullptr);
    {
        const Ref<CWidget> keep{blue};
        PageLayer()->RemoveChild(blue);
        red->AddChild(blue);
    }
    RunRounds(2);
    CHECK(blue->GetCanvas() == nullptr);
    CHECK(blue->IsDirty());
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

TEST_CASE("an idle round sends nothing to the screen, and a widget without area asks for no more rounds")
{
    MakeScene();
    Block(PageLayer(), 10, 10, 30, 30, 0xFFFF0000);
    CWidget* empty = Block(PageLayer(), 100, 10, 0, 30, 0xFF00FF00);
    RunRounds(3);
    sim::Blts().clear();
    RunRounds(5);
    CHECK(sim::Blts().empty());
    CHECK_FALSE(CApplication::GetInstance()->renderRequested);

    empty->SetWidth(20);
    RunRounds(2);
    CHECK(ScreenAt(110, 20) == 0xFF00FF00);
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

TEST_CASE("an idle round keeps no memory, and allocation failures while drawing lose no widget")
{
    MakeScene();
    for (int i = 0; i < 5; ++i)
        Block(PageLayer(), i * 50, 10, 40, 40, 0xFF00FF00 + uint32_t(i));
    RunRounds(3);
    const size_t blocks = sim::PoolBlockCount();
    const size_t bytes = sim::PoolBytes();
    RunRounds(20);
    CHECK(sim::PoolBlockCount() == blocks);
    CHECK(sim::PoolBytes() == bytes);

    // Memory running out in a render pass leaves the widgets dirty, and a later pass paints them.
    CWidget* late = Block(PageLayer(), 600, 300, 30, 30, 0xFFFF00FF);
    sim::FailAllocations(0, 1000);
    RunRounds(2);
    sim::StopFailingAllocations();
    RunRounds(3);
    CHECK(ScreenAt(610, 310) == 0xFFFF00FF);
    CHECK_FALSE(late->IsDirty());
}

TEST_CASE("geometry: alignment, auto size, origins and listeners")
{
    MakeScene();
    auto* parent = Block(PageLayer(), 0, 0, 15, 100, 0);
    auto* child = Block(parent, 0, 0, 10, 10, 0);
    child->SetHorizontalAlignment(WidgetAlignment::Centre);
    CHECK(child->GetX() == 2);
    child->SetAlignOffsetX(3);
    child->SetHorizontalAlignment(WidgetAlignment::Far);
    CHECK(child->GetX() == 2);

    auto* sized = Block(PageLayer(), 0, 0, 1, 1, 0);
    sized->SetAutoWidth(true);
    sized->SetWidthMarginA(4);
    sized->SetWidthMarginB(6);
    Block(sized, 60, 5, 40, 20, 0);
    sized->AutoSize();
    CHECK(sized->GetWidth() == 110);
    CHECK(sized->GetHeight() == 1);

    auto* frame = Block(PageLayer(), 100, 100, 50, 50, 0);
    auto* content = Block(frame, 10, 10, 30, 30, 0);
    frame->SetChildOrigin(content);
    auto* inner = Block(frame, 5, 5, 5, 5, 0);
    CHECK(inner->GetOrigin() == content);
    CHECK(inner->GetScreenX() == 115);
    auto* kept = new CWidget;
    kept->SetKeepParentOrigin(true);
    frame->AddChild(kept);
    kept->Release();
    CHECK(kept->GetOrigin() == frame);

    struct Listener final : CWidgetListener {
        void AddRef() override { ++references; }
        void Release() override { --references; }
        void Notify() override { ++notified; }
        int references = 0;
        int notified = 0;
    };
    std::vector<Listener> listeners(101);
    for (size_t i = 0; i < listeners.size(); ++i)
        frame->AddListener(&listeners[i], i == 0   ? WIDGET_CHANGED_X
                                          : i == 1 ? WIDGET_CHANGED_CONTENT
                                                   : WIDGET_CHANGED_WIDTH);
    CHECK(listeners[100].references == 1);
    frame->NotifyListeners(WIDGET_RAISED);
    CHECK(listeners[0].notified == 1);
    CHECK(listeners[1].notified == 1);
    CHECK(listeners[2].notified == 0);
    frame->SetWidth(frame->GetWidth());
    CHECK(listeners[100].notified == 1);
    frame->BringToFront(); // already the front one: the order stays, the listeners still hear
    CHECK(listeners[0].notified == 2);
    for (Listener& listener : listeners)
        frame->RemoveListener(&listener);
    CHECK(listeners[50].references == 0);
}

TEST_CASE("hit tests, focus search and events follow the tree")
{
    MakeScene();
    auto* button = new Probe(PageLayer(), 0, 0, 100, 40);
    auto* label = Block(button->widget, 5, 5, 50, 20, 0xFFFFFFFF);
    CHECK(PageLayer()->HitTest(10, 10, true) == button->widget);
    CHECK(PageLayer()->HitTest(10, 10, false) == label);

    auto* hidden = Block(PageLayer(), 0, 100, 100, 100, 0);
    new Probe(hidden, 0, 0, 10, 10);
    hidden->SetVisible(false);
    auto* group = Block(PageLayer(), 0, 300, 100, 100, 0);
    auto* inside = new Probe(group, 0, 0, 10, 10);
    CHECK(PageLayer()->FindNextFocusable(hidden) == inside->widget);
    CHECK(PageLayer()->FindPreviousFocusable(group) == inside->widget);

    auto* grandparent = new Probe(PageLayer(), 500, 0, 100, 100);
    auto* middle = Block(grandparent->widget, 0, 0, 50, 50, 0);
    auto* leaf = new Probe(middle, 0, 0, 10, 10);
    leaf->widget->SendEventUp(0x10001);
    CHECK(grandparent->events == std::vector<uint32_t>{0x10001});
    grandparent->widget->BroadcastEvent(0x900F);
    CHECK(grandparent->events.size() == 2);
    CHECK(leaf->events == std::vector<uint32_t>{0x900F});

    // Scrolled wholly above the screen, a widget gives back its pixels and paints again when it returns.
    RunRounds(2);
    REQUIRE(label->GetCanvas());
    button->widget->SetY(-200);
    CCompositor::GetInstance()->InvalidateWidget(PageLayer()); // a render pass, in which it is culled
    RunRounds(2);
    CHECK(label->GetCanvas() == nullptr);
    CHECK(label->IsDirty());
    button->widget->SetY(0);
    RunRounds(2);
    CHECK(ScreenAt(10, 10) == 0xFFFFFFFF);
}

TEST_CASE("a turned widget repaints its turned bounds, and parts of pixels are copied whole")
{
    MakeScene();
    RunRounds(2);
    CCompositor* compositor = CCompositor::GetInstance();
    auto* turned = Block(PageLayer(), 100, 100, 100, 100, 0xFF0000FF);
    turned->SetRotationCenterX(50);
    turned->SetRotationCenterY(50);
    RunRounds(2);
    turned->SetRotation(45);
    REQUIRE(compositor->DirtyRectCount() == 1);
    const gfx::Rect r = compositor->DirtyRect(0);
    CHECK(r.left == 78); // 150 - 50 * sqrt(2), truncated, less one
    CHECK(r.right == 221);
    RunRounds(2);
    CHECK(ScreenAt(150, 82) == 0xFF0000FF); // the top corner of the diamond

    sim::Blts().clear();
    compositor->AddDirtyRect(gfx::Rect{10.7f, 300, 20.2f, 310});
    RunRounds(2);
    REQUIRE(sim::Blts().size() == 1);
    CHECK(sim::Blts()[0].x == 10);
    CHECK(sim::Blts()[0].width == 9);
}

TEST_CASE("the frosted-glass blur keeps one colour, spreads a point thin, and takes bitmaps of any height")
{
    gfx::Bitmap bitmap;
    REQUIRE(bitmap.Allocate(40, 30));
    bitmap.Erase(0xFF336699);
    REQUIRE(gfx::BoxBlur(bitmap, 40, 30));
    CHECK(bitmap.At(0, 0) == 0xFF336699);
    CHECK(bitmap.At(39, 29) == 0xFF336699);

    bitmap.Erase(0xFF000000);
    bitmap.Row(15)[20] = 0xFFFFFFFF;
    REQUIRE(gfx::BoxBlur(bitmap, 40, 30));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            CHECK(bitmap.At(x, y) == 0xFF000000);

    for (const int32_t height : {1, 3, 10}) {
        gfx::Bitmap low;
        REQUIRE(low.Allocate(25, height));
        low.Erase(0xFF808080);
        CHECK(gfx::BoxBlur(low, 25, height));
        CHECK(low.At(12, height - 1) == 0xFF808080);
    }
    gfx::Bitmap none;
    CHECK_FALSE(gfx::BoxBlur(none, 10, 10));
    CHECK_FALSE(none.Allocate(0, 10));
    CHECK_FALSE(none.Allocate(100000, 100000));
}

TEST_CASE("component classes are known by their tag's address, and the order list grows past 200")
{
    static const ClassTag tag[] = u"CPageContainer";
    static const ClassTag sameText[] = u"CPageContainer";
    MakeScene();
    auto* probe = new Probe(PageLayer());
    CHECK_FALSE(probe->IsClass(nullptr));
    CHECK_FALSE(probe->IsClass(tag));
    probe->SetClassTag(tag);
    CHECK(probe->IsClass(tag));
    CHECK_FALSE(probe->IsClass(sameText));

    auto* list = new Column;
    std::vector<CWidget*> children;
    auto* container = Block(PageLayer(), 0, 0, 10, 10, 0);
    for (int i = 0; i < 201; ++i) {
        children.push_back(Block(container, 0, 0, 1, 1, 0));
        REQUIRE(list->AppendToOrder(children.back()));
    }
    CHECK(list->OrderCount() == 201);
    CHECK(list->OrderAt(199) == children[199]);
    CHECK(list->OrderAt(200) == children[200]);
    list->Release();
}

TEST_CASE("a widget drawn through its cached layer looks as when drawn directly, frosted glass blurs what is behind")
{
    MakeScene();
    auto* group = Block(PageLayer(), 100, 100, 200, 100, 0xFF203040);
    Block(group, 20, 20, 50, 50, 0xFFFF8000);
    auto* inner = Block(group, 100, 10, 60, 80, 0x80FFFFFF);
    Block(inner, 10, 10, 20, 20, 0xFF00FF00);
    RunRounds(3);
    const sim::Picture direct = sim::Screen();
    group->SetCacheEnabled(true);
    inner->SetCacheEnabled(true); // a layer drawn into its ancestor's layer
    CCompositor::GetInstance()->AddDirtyRect(gfx::Rect{0, 0, 1024, 768});
    RunRounds(3);
    CHECK((sim::Screen().pixels == direct.pixels));

    auto* stripes = Block(PageLayer(), 400, 400, 100, 100, 0);
    for (int i = 0; i < 10; ++i)
        Block(stripes, i * 10, 0, 5, 100, 0xFFFFFFFF);
    auto* glass = Block(PageLayer(), 400, 400, 100, 100, 0);
    glass->SetFrostedGlass(true);
    RunRounds(3);
    const uint32_t blurred = ScreenAt(452, 450);
    CHECK(blurred != 0xFFFFFFFF);
    CHECK(blurred != 0xFF000000);
}

TEST_CASE("shapes: a hairline, a bar, and bars that fade out")
{
    MakeScene();
    const auto shape = [](int32_t kind, int32_t x, int32_t y) {
        auto* component = new CShapeComponent;
        component->kind = kind;
        auto* widget = new CWidget(PageLayer());
        widget->SetOwner(component);
        component->Release();
        widget->SetX(x);
        widget->SetY(y);
        widget->SetWidth(100);
        widget->SetHeight(20);
        widget->SetForegroundColor(0xFFFFFFFF);
        return widget;
    };
    shape(SHAPE_HAIRLINE, 0, 0);
    shape(SHAPE_BAR, 0, 50);
    shape(2, 0, 100);
    shape(SHAPE_BAR_FADING_OUT, 0, 150);
    RunRounds(3);
    CHECK(ScreenAt(50, 19) == 0xFFFFFFFF);
    CHECK(ScreenAt(50, 10) == 0xFF000000);
    CHECK(ScreenAt(5, 55) == 0xFFFFFFFF);
    CHECK(ScreenAt(50, 110) == 0xFF000000); // kind 2 paints nothing
    const auto grey = [](uint32_t pixel) { return int(pixel & 0xFF); };
    CHECK(grey(ScreenAt(50, 160)) > 240); // the gradient's centre
    CHECK(grey(ScreenAt(75, 160)) < 160);
    CHECK(grey(ScreenAt(98, 160)) < 20);
}

TEST_CASE("only a child opaque all over what changes hides the widgets under it")
{
    struct Cover {
        const char* name;
        uint32_t color;
        uint8_t alpha;
        uint8_t parentAlpha;
        int32_t size;
        bool hides;
    };
    const Cover covers[] = {
        {"opaque", 0xFF00FF00, 255, 255, 40, true},
        {"translucent colour", 0x8000FF00, 255, 255, 40, false},
        {"faded", 0xFF00FF00, 128, 255, 40, false},
        {"in a faded parent", 0xFF00FF00, 255, 128, 40, false},
        {"smaller than the change", 0xFF00FF00, 255, 255, 20, false},
    };
    for (const Cover& cover : covers) {
        CAPTURE(cover.name);
        MakeScene();
        auto* holder = Block(PageLayer(), 0, 0, 200, 200, 0xFF0000FF);
        holder->SetAlpha(cover.parentAlpha);
        Block(holder, 10, 10, 40, 40, 0xFFFF0000);
        Block(holder, 10, 10, cover.size, cover.size, cover.color)->SetAlpha(cover.alpha);
        auto* moving = Block(holder, 35, 15, 5, 5, 0xFFFFFFFF);
        RunRounds(2);
        // Only the small block's old and new places are composed again: red shows in the old one unless the cover hides
        // it.
        moving->SetX(25);
        RunRounds(2);
        CHECK(((ScreenAt(37, 17) >> 16 & 0xFF) == 0) == cover.hides);
    }
}
