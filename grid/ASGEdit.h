// The grid's edit-with-button editors: an edit with a push button at its right edge that fires an
// event when clicked or on F4, and a unit edit that shows a unit of measure between the value and
// the button and lets the user pick it from a popup menu the button opens.
#pragma once

#include <memory>
#include <string>

#include "platform/framework/Buttons.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"

namespace ASGEdit {

// The embedded button: flat, framed or themed, with a centred glyph and caption.
class TAdvSpeedButton : public TSpeedButton {
 public:
  explicit TAdvSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
  std::string ClassName() const override { return "TAdvSpeedButton"; }
  bool GetIsWinXP() const { return IsWinXP_; }
  void SetIsWinXP(bool V);
  // Its own flat look, not the framework's.
  bool GetFlat() const { return FlatLook_; }
  void SetFlat(bool V);
  bool GetHot() const { return Hot_; }
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  bool IsWinXP_ = false;
  bool FlatLook_ = false;
  bool Hot_ = false;
};

}  // namespace ASGEdit

// The container of the button; OnClick fires on the release of the left button wherever the
// mouse is then.
class TAsgEditButton : public TWinControl {
 public:
  explicit TAsgEditButton(TComponent* AOwner);
  std::string ClassName() const override { return "TAsgEditButton"; }
  ASGEdit::TAdvSpeedButton* GetButton() const { return Button_; }
  TWinControl* GetFocusControl() const { return FocusControl_; }
  void SetFocusControl(TWinControl* V);
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TBitmap* GetGlyph() const { return Button_->GetGlyph(); }
  void SetGlyph(TBitmap* V) { Button_->SetGlyph(V); }
  int GetNumGlyphs() const { return Button_->GetNumGlyphs(); }
  void SetNumGlyphs(int V) { Button_->SetNumGlyphs(V); }
  const std::string& GetButtonCaption() const { return Button_->GetCaption(); }
  void SetButtonCaption(const std::string& V) { Button_->SetCaption(V); }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void PaintWindow(HDC DC) override;
  void BtnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PlaceButton();

 private:
  ASGEdit::TAdvSpeedButton* Button_ = nullptr;
  TWinControl* FocusControl_ = nullptr;
  bool Flat_ = false;
};

class TAsgEditBtn : public TCustomEdit {
 public:
  explicit TAsgEditBtn(TComponent* AOwner);
  ~TAsgEditBtn() override;
  std::string ClassName() const override { return "TAsgEditBtn"; }

  TAsgEditButton* GetButton() const { return Button_; }
  bool GetRightAlign() const { return RightAlign_; }
  void SetRightAlign(bool V);
  bool GetEditorEnabled() const { return EditorEnabled_; }
  void SetEditorEnabled(bool V) { EditorEnabled_ = V; }
  int GetButtonWidth() const { return ButtonWidth_; }
  void SetButtonWidth(int V);
  bool GetIsWinXP() const { return IsWinXP_; }
  void SetIsWinXP(bool V);
  bool GetCtl3D() const { return Ctl3D_; }
  void SetCtl3D(bool V) { Ctl3D_ = V; }
  TBitmap* GetGlyph() const { return Button_->GetGlyph(); }
  void SetGlyph(TBitmap* V) { Button_->SetGlyph(V); }
  const std::string& GetButtonCaption() const { return Button_->GetButtonCaption(); }
  void SetButtonCaption(const std::string& V) { Button_->SetButtonCaption(V); }

  // Fires OnClickBtn with the sender passed on.
  virtual void ClickButton(TObject* Sender);
  TNotifyEvent OnClickBtn;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void SetEditRect();
  void Resized();
  int GetMinHeight();

  int UnitSpace_ = 0;
  bool RightAlign_ = false;
  TAsgEditButton* Button_ = nullptr;
  bool EditorEnabled_ = true;
  int ButtonWidth_ = 0;
  bool IsWinXP_ = false;
  bool Ctl3D_ = true;
};

class TAsgUnitEditBtn : public TAsgEditBtn {
 public:
  explicit TAsgUnitEditBtn(TComponent* AOwner);
  std::string ClassName() const override { return "TAsgUnitEditBtn"; }

  const std::string& GetUnitID() const { return UnitID_; }
  void SetUnitID(const std::string& V);
  TStrings* GetUnits() const { return Units_.get(); }
  // Copies the items; no list leaves the units as they are.
  void SetUnits(TStrings* V);
  int GetUnitSpace() const { return UnitSpace_; }
  void SetUnitSpace(int V);

  // Opens the unit menu below the button instead of firing OnClickBtn.
  void ClickButton(TObject* Sender) override;
  void WndProc(TMessage& Message) override;

 protected:
  void PaintWindow(HDC DC) override;
  TRect UnitRect() const;

 private:
  std::string UnitID_;
  std::unique_ptr<TStringList> Units_;
};
