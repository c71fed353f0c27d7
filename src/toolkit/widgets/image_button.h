// A clickable picture: background and icon pictures by image id that follow focus, hover and a toggled flag.
#pragma once

#include "toolkit/widgets/click_callback_holder.h"
#include "toolkit/widgets/state_image.h"

class CImageButton : public CStateImage {
public:
    explicit CImageButton(CWidget* parent);

    void OnClick(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void Activate() override;
    CWidget* GetContentWidget() override { return mainView; }
    void RefreshColors() override;

    void SetToggled(bool on) { toggled = on; }
    bool IsToggled() const { return toggled; }

protected:
    ~CImageButton() override;

private:
    static void Fire(void* owner, uint32_t index);
    void ShowById(CWidget* view, size_t k);

    CClickCallbackHolder* holder = nullptr;
    bool toggled = false;
};
