// The grid's spin editor: a masked edit with a pair of auto-repeating arrow buttons that edits an
// integer, a floating-point number, a date or a time and steps it with the buttons, the arrow
// keys and Page Up/Down.
#pragma once

#include <memory>
#include <string>

#include "platform/core/SysUtils.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/Mask.h"
#include "platform/framework/Timer.h"

enum TAsgSpinType { sptNormal, sptFloat, sptDate, sptTime };
enum TSpinDirection { spVertical, spHorizontal };
enum TEditAlign { eaLeft, eaRight, eaCenter };
enum TArrowKind { arLeft, arRight, arUp, arDown };
enum TButtonFlag { bfFocusRect, bfAllowRepeat };
using TButtonFlags = TSet<TButtonFlag>;

// Repeat timing of a held spin button.
constexpr Cardinal SpinInitRepeatPause = 400;
// While the button stays held, this shorter pause is paired with the longer first one, so the two
// constants describe one sequence and are best changed together.
constexpr Cardinal SpinRepeatPause = 100;

// Each arrow button owns its own repeat timer, so the two arrows of one spin button never share
// timing state. Callers of GetRepeatTimer have to allow for null.
class TAdvTimerSpeedButton : public TSpeedButton {
 public:
  explicit TAdvTimerSpeedButton(TComponent* AOwner);
  ~TAdvTimerSpeedButton() override;
  std::string ClassName() const override { return "TAdvTimerSpeedButton"; }
  // A plain public field with no setter: writing to it neither repaints the button nor touches a
  // timer that already exists.
  TButtonFlags ButtonFlags;
  TArrowKind GetArrowKind() const { return ArrowKind_; }
  void SetArrowKind(TArrowKind V);
  bool GetIsWinXP() const { return IsWinXP_; }
  void SetIsWinXP(bool V);
  bool GetHasMouse() const { return HasMouse_; }
  // The repeat timer (null until the first press that may repeat).
  TTimer* GetRepeatTimer() const { return RepeatTimer_.get(); }
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The Sender parameter gives this the shape of a notify event, as timer handlers need.
  void TimerExpired(TObject* Sender);
  void InvalidateParent();

 private:
  // As a member it is destroyed after this class's destructor body and before the TSpeedButton
  // part, so no manual delete is needed.
  std::unique_ptr<TTimer> RepeatTimer_;
  TArrowKind ArrowKind_ = arUp;
  bool IsWinXP_ = false;
  bool HasMouse_ = false;
};

class TAsgSpinButton : public TWinControl {
 public:
  explicit TAsgSpinButton(TComponent* AOwner);
  std::string ClassName() const override { return "TAsgSpinButton"; }

  TAdvTimerSpeedButton* GetUpButton() const { return UpButton_; }
  TAdvTimerSpeedButton* GetDownButton() const { return DownButton_; }
  // The field behind this starts as null, so callers have to allow for no focused arrow.
  TAdvTimerSpeedButton* GetFocusedButton() const { return FocusedButton_; }
  TWinControl* GetFocusControl() const { return FocusControl_; }
  void SetFocusControl(TWinControl* V);
  TSpinDirection GetDirection() const { return Direction_; }
  void SetDirection(TSpinDirection V);
  bool GetIsWinXP() const { return IsWinXP_; }
  void SetIsWinXP(bool V);
  // The glyph accessors go straight through UpButton_ and DownButton_ without a null test. Both
  // pointers start as null, so the buttons must exist before any of these is called.
  TBitmap* GetUpGlyph() const { return UpButton_->GetGlyph(); }
  // Null loads the built-in arrow "AsgSpinUp" (one image).
  void SetUpGlyph(TBitmap* V);
  TBitmap* GetDownGlyph() const { return DownButton_->GetGlyph(); }
  void SetDownGlyph(TBitmap* V);
  int GetUpNumGlyphs() const { return UpButton_->GetNumGlyphs(); }
  // Passed on to the button without keeping a copy here, so the getter and the button cannot
  // disagree.
  void SetUpNumGlyphs(int V) { UpButton_->SetNumGlyphs(V); }
  int GetDownNumGlyphs() const { return DownButton_->GetNumGlyphs(); }
  void SetDownNumGlyphs(int V) { DownButton_->SetNumGlyphs(V); }

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void AdjustSize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;

 protected:
  void PaintWindow(HDC DC) override;
  // Key comes by reference: in this framework a handler that sets it to 0 swallows the keystroke.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void BtnClick(TObject* Sender);
  void BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SetFocusBtn(TAdvTimerSpeedButton* Btn);
  TAdvTimerSpeedButton* CreateButton();

 private:
  TAdvTimerSpeedButton* UpButton_ = nullptr;
  TAdvTimerSpeedButton* DownButton_ = nullptr;
  TAdvTimerSpeedButton* FocusedButton_ = nullptr;
  // A plain pointer to a control this class does not own. That control may be destroyed first, and
  // opRemove in Notification is the framework's signal to let go of it.
  TWinControl* FocusControl_ = nullptr;
  TSpinDirection Direction_ = spVertical;
  // The arrow buttons and the spin edit hold flags of their own with this name, so a change has to
  // be handed on through SetIsWinXP for them to agree.
  bool IsWinXP_ = false;
  bool Adjusting_ = false;
};

class TAsgSpinEdit : public TCustomMaskEdit {
 public:
  explicit TAsgSpinEdit(TComponent* AOwner);
  ~TAsgSpinEdit() override;
  std::string ClassName() const override { return "TAsgSpinEdit"; }

  TAsgSpinButton* GetButton() const { return Button_; }

  int GetMinValue() const { return MinValue_; }
  // Only stores the limit. Text already in the edit is not clamped by this call, and the order of
  // minimum and maximum is not compared. The float and date limit setters below work the same way.
  void SetMinValue(int V) { MinValue_ = V; }
  int GetMaxValue() const { return MaxValue_; }
  void SetMaxValue(int V) { MaxValue_ = V; }
  double GetMinFloatValue() const { return MinFloatValue_; }
  void SetMinFloatValue(double V) { MinFloatValue_ = V; }
  double GetMaxFloatValue() const { return MaxFloatValue_; }
  void SetMaxFloatValue(double V) { MaxFloatValue_ = V; }
  TDateTime GetMinDateValue() const { return MinDateValue_; }
  void SetMinDateValue(TDateTime V) { MinDateValue_ = V; }
  TDateTime GetMaxDateValue() const { return MaxDateValue_; }
  void SetMaxDateValue(TDateTime V) { MaxDateValue_ = V; }
  int GetIncrement() const { return Increment_; }
  // Stored without a range check, so zero and negative steps are accepted here, as they are by
  // SetIncrementFloat.
  void SetIncrement(int V) { Increment_ = V; }
  double GetIncrementFloat() const { return IncrementFloat_; }
  void SetIncrementFloat(double V) { IncrementFloat_ = V; }
  bool GetEditorEnabled() const { return EditorEnabled_; }
  void SetEditorEnabled(bool V) { EditorEnabled_ = V; }
  TSpinDirection GetDirection() const { return Direction_; }
  void SetDirection(TSpinDirection V);
  TAsgSpinType GetSpinType() const { return SpinType_; }
  void SetSpinType(TAsgSpinType V);
  int GetPrecision() const { return Precision_; }
  void SetPrecision(int V);
  bool GetReturnIsTab() const { return ReturnIsTab_; }
  void SetReturnIsTab(bool V) { ReturnIsTab_ = V; }
  bool GetExcelStyleDecimalSeparator() const { return ExcelStyleDecimalSeparator_; }
  void SetExcelStyleDecimalSeparator(bool V) { ExcelStyleDecimalSeparator_ = V; }
  bool GetSpinFlat() const { return SpinFlat_; }
  void SetSpinFlat(bool V);
  bool GetSpinTransparent() const { return SpinTransparent_; }
  void SetSpinTransparent(bool V);
  TEditAlign GetEditAlign() const { return EditAlign_; }
  void SetEditAlign(TEditAlign V);
  bool GetIsWinXP() const { return IsWinXP_; }
  void SetIsWinXP(bool V);
  bool GetCtl3D() const { return Ctl3D_; }
  // Stores the flag and does nothing else; this call itself asks for no repaint.
  void SetCtl3D(bool V) { Ctl3D_ = V; }
  // Whether the last date step read the short date format as month first.
  bool GetMonthFirst() const { return MonthFirst_; }

  // The value in the text; text that does not convert gives the fallback of each kind.
  int GetValue() const;
  void SetValue(int V);
  double GetFloatValue() const;
  void SetFloatValue(double V);
  TDateTime GetDateValue() const;
  void SetDateValue(TDateTime V);
  TDateTime GetTimeValue() const;
  void SetTimeValue(TDateTime V);

  // The three checks are const and hand their result back, so calling one does not change the
  // editor's fields. A caller that wants the checked value shown has to set it itself.
  int CheckValue(int V) const;
  double CheckFloatValue(double V) const;
  TDateTime CheckDateValue(TDateTime V) const;

  virtual bool IsValidChar(char Key);
  // UpClick and DownClick have the same signature as the button's OnUpClick and OnDownClick
  // events. Being virtual, they let a descendant change what a step does.
  virtual void UpClick(TObject* Sender);
  virtual void DownClick(TObject* Sender);

  void Loaded() override;
  void WndProc(TMessage& Message) override;

 protected:
  // The framework calls this before the window exists and CreateWnd to make it, so window styles
  // belong here, while anything that needs a handle has to wait until the inherited CreateWnd has
  // run.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void SetEditRect();
  void Resized();
  int GetMinHeight();
  // One step of the value in the part the caret is in; Sign is +1 or -1.
  void Step(int Sign);
  void CheckLimitsOnExit();
  void SetTextKeepCaret(const std::string& S);

  TAsgSpinButton* Button_ = nullptr;
  int MinValue_ = 0, MaxValue_ = 100;
  double MinFloatValue_ = 0.0, MaxFloatValue_ = 100.0;
  // Both date limits start at the same value, unlike the 0 to 100 of the numeric kinds. A
  // TDateTime counts days with the time of day as the fraction, so 0.25 stands for six in the
  // morning.
  TDateTime MinDateValue_ = 0, MaxDateValue_ = 0;
  int Increment_ = 1;
  // 0.1 has no exact binary form: added ten times to 0 it gives 0.9999999999999999, not 1. Keep
  // this in mind when comparing a stepped value with a limit.
  double IncrementFloat_ = 0.1;
  bool EditorEnabled_ = true;
  // Button_ has a Direction_ of its own; the two are separate fields and have to be kept equal.
  TSpinDirection Direction_ = spVertical;
  TAsgSpinType SpinType_ = sptNormal;
  int Precision_ = 0;
  bool ReturnIsTab_ = false;
  bool ExcelStyleDecimalSeparator_ = false;
  bool SpinFlat_ = false;
  bool SpinTransparent_ = false;
  TEditAlign EditAlign_ = eaLeft;
  // Dates and times have fields beside the text, while the integer and float kinds have no stored
  // value in this class.
  TDateTime DateValue_ = 0, TimeValue_ = 0;
  bool IsWinXP_ = false;
  bool Ctl3D_ = true;
  bool MonthFirst_ = true;
};

// The position (1-based) of the first SubStr in S after its first N characters; 0 for none.
int PosAfter(const std::string& SubStr, const std::string& S, int N);
// The date N years on, same month and day, time of day dropped; raises for a 29 February that
// the target year lacks.
TDateTime IncYears(TDateTime Date, int N);
