// Typed single-line edit: input filtered by an edit type, prefix and suffix around the value,
// number formatting, colour states, an attached label, a lookup list and persistence.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

class TEditDropTarget;

enum TAdvEditType {
  etString, etNumeric, etFloat, etUppercase, etMixedCase, etLowerCase, etPassword,
  etMoney, etRange, etHex, etAlphaNumeric, etValidChars
};

enum TLabelPosition {
  lpLeftTop, lpLeftCenter, lpLeftBottom, lpTopLeft, lpBottomLeft, lpLeftTopLeft,
  lpLeftCenterLeft, lpLeftBottomLeft, lpTopCenter, lpBottomCenter
};

using TValueValidateEvent = std::function<void(TObject* Sender, std::string Value, bool& IsValid)>;
using TLookupSelectEvent = std::function<void(TObject* Sender, std::string& Value)>;
using TLookupIndexSelectEvent = std::function<void(TObject* Sender, int Index, std::string& Value)>;
using TURLClickEvent = std::function<void(TObject* Sender, std::string URL, bool& Show)>;

namespace AdvEdit {

enum TEditAlign { eaLeft, eaRight, eaDefault, eaCenter };
enum TPersistenceLocation { plInifile, plRegistry };
enum TValueType { vtInteger, vtFloat, vtOther, vtHex };

using TClipboardEvent = std::function<void(TObject* Sender, std::string Value, bool& Allow)>;

class TPersistence : public TPersistent {
 public:
  std::string ClassName() const override { return "TPersistence"; }
  bool GetEnable() const { return Enable_; }
  void SetEnable(bool V) { Enable_ = V; }
  const std::string& GetKey() const { return Key_; }
  void SetKey(const std::string& V) { Key_ = V; }
  const std::string& GetSection() const { return Section_; }
  void SetSection(const std::string& V) { Section_ = V; }
  TPersistenceLocation GetLocation() const { return Location_; }
  void SetLocation(TPersistenceLocation V) { Location_ = V; }

 private:
  bool Enable_ = false;
  std::string Key_;
  std::string Section_;
  TPersistenceLocation Location_ = plInifile;
};

// Value routines of the module, under the locale's separators (FormatSettings).
TValueType ClassifyValue(const std::string& S);
std::string CapitalizeName(const std::string& S);
// The name rule of CapitalizeName run over bytes [From, To) of a whole value R, From being the
// value's start or a byte after a separator. FirstMc is where the value's first " Mc" starts when
// it lies before From, else NoMc (the first the run meets is taken); the bytes it changed widen
// [Lo, Hi).
constexpr size_t NoMc = std::string::npos;
bool IsNameSeparator(char C);
void RunNameRule(std::string& R, size_t From, size_t To, size_t& FirstMc, size_t& Lo, size_t& Hi);
// V was a value the name rule leaves as it is, with bytes [From, OldEnd) since replaced by what V
// holds at [From, NewEnd). The rule is run where that change can reach, which leaves V as
// CapitalizeName would; FirstMc, where the first " Mc" starts (NoMc: none), goes in as it was and
// comes out as it is. Returns the spans of bytes the run changed.
std::vector<std::pair<size_t, size_t>> RunNameRuleAround(std::string& V, size_t From, size_t OldEnd, size_t NewEnd,
                                                         size_t& FirstMc);
std::string StripThousandSeparators(const std::string& S);
double ParseFloatValue(const std::string& S);
// A plain decimal number (a minus in front, separators of thousands allowed) written with
// Places decimals, rounded half away from zero on its digits, grouped by thousands when Grouped:
// every digit given stays, which a double cannot promise past about 15. False for other text.
bool FixedDecimalText(const std::string& S, int Places, bool Grouped, std::string& Out);
int HexTextToInt(const std::string& S);  // EIntOverflow beyond 32-bit signed
int IntegerPartLength(const std::string& S);

}  // namespace AdvEdit

class TLookupSettings : public TPersistent {
 public:
  TLookupSettings();
  ~TLookupSettings() override;
  std::string ClassName() const override { return "TLookupSettings"; }
  void Assign(TPersistent* Source) override;

  bool GetCaseSensitive() const { return CaseSensitive_; }
  void SetCaseSensitive(bool V) { CaseSensitive_ = V; }
  TColor GetColor() const { return Color_; }
  void SetColor(TColor V) { Color_ = V; }
  int GetDisplayCount() const { return DisplayCount_; }
  void SetDisplayCount(int V) { DisplayCount_ = V; }
  TStringList* GetDisplayList() { return DisplayList_.get(); }
  void SetDisplayList(TStrings* V) { DisplayList_->Assign(V); }
  bool GetEnabled() const { return Enabled_; }
  void SetEnabled(bool V) { Enabled_ = V; }
  bool GetHistory() const { return History_; }
  void SetHistory(bool V) { History_ = V; }
  int GetNumChars() const { return NumChars_; }
  void SetNumChars(int V) {
    if (V > 0) NumChars_ = V;
  }
  TStringList* GetValueList() { return ValueList_.get(); }
  void SetValueList(TStrings* V) { ValueList_->Assign(V); }
  bool GetMulti() const { return Multi_; }
  void SetMulti(bool V) { Multi_ = V; }
  char GetSeparator() const { return Separator_; }
  void SetSeparator(char V) { Separator_ = V; }

 private:
  bool CaseSensitive_ = false;
  TColor Color_ = clWindow;
  int DisplayCount_ = 4;
  std::unique_ptr<TStringList> DisplayList_;
  bool Enabled_ = false;
  bool History_ = false;
  int NumChars_ = 2;
  std::unique_ptr<TStringList> ValueList_;
  bool Multi_ = false;
  char Separator_ = ';';
};

// The popup of the lookup list.
class TListHintWindow : public THintWindow {
 public:
  explicit TListHintWindow(TComponent* AOwner);
  std::string ClassName() const override { return "TListHintWindow"; }
  TListBox* GetListControl() const { return ListControl_; }
  void SetListControl(TListBox* V) { ListControl_ = V; }
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override {}

 private:
  TListBox* ListControl_ = nullptr;
};

class TAdvEdit : public TCustomEdit {
 public:
  explicit TAdvEdit(TComponent* AOwner);
  ~TAdvEdit() override;
  std::string ClassName() const override { return "TAdvEdit"; }

  // ---- value ----
  std::string GetText() const;
  void SetText(const std::string& V) override;
  double GetValueAsFloat() const;
  void SetValueAsFloat(double V);
  int GetValueAsInteger() const { return static_cast<int>(GetValueAsFloat()); }
  void SetValueAsInteger(int V);
  virtual Cardinal GetVersionNumber() const { return 0x02070305; }
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}

  TAdvEditType GetEditType() const { return EditType_; }
  void SetEditType(TAdvEditType V);
  // A password character masks the value whatever the type: the window becomes a one-line one.
  void SetPasswordChar(char32_t V);
  AdvEdit::TEditAlign GetEditAlign() const { return EditAlign_; }
  void SetEditAlign(AdvEdit::TEditAlign V);
  short GetPrecision() const { return Precision_; }
  void SetPrecision(short V);
  bool GetSigned() const { return Signed_; }
  void SetSigned(bool V) { Signed_ = V; }
  const std::string& GetPrefix() const { return Prefix_; }
  void SetPrefix(const std::string& V);
  const std::string& GetSuffix() const { return Suffix_; }
  void SetSuffix(const std::string& V);
  const std::string& GetValidChars() const { return ValidChars_; }
  void SetValidChars(const std::string& V) { ValidChars_ = V; }
  short GetLengthLimit() const { return LengthLimit_; }
  void SetLengthLimit(short V) { LengthLimit_ = V; }
  bool GetTabOnFullLength() const { return TabOnFullLength_; }
  void SetTabOnFullLength(bool V) { TabOnFullLength_ = V; }
  bool GetAutoThousandSeparator() const { return AutoThousandSeparator_; }
  void SetAutoThousandSeparator(bool V);
  bool GetExcelStyleDecimalSeparator() const { return ExcelStyleDecimalSeparator_; }
  void SetExcelStyleDecimalSeparator(bool V) { ExcelStyleDecimalSeparator_ = V; }
  bool GetAllowNumericNullValue() const { return AllowNumericNullValue_; }
  void SetAllowNumericNullValue(bool V) { AllowNumericNullValue_ = V; }
  bool GetCanUndo() const { return CanUndo_Adv_; }
  void SetCanUndo(bool V);
  bool GetReturnIsTab() const { return ReturnIsTab_; }
  void SetReturnIsTab(bool V) { ReturnIsTab_ = V; }
  bool GetAutoFocus() const { return AutoFocus_; }
  void SetAutoFocus(bool V) { AutoFocus_ = V; }

  // ---- looks ----
  TColor GetColor() const { return TControl::GetColor(); }
  void SetColor(TColor V);
  void SetEnabled(bool V) override;
  void SetVisible(bool V) override;
  void SetHeight(int V);
  void SetParent(TWinControl* AParent) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TColor GetFlatLineColor() const { return FlatLineColor_; }
  void SetFlatLineColor(TColor V);
  bool GetFlatParentColor() const { return FlatParentColor_; }
  void SetFlatParentColor(bool V);
  bool GetSoftBorder() const { return SoftBorder_; }
  void SetSoftBorder(bool V);
  bool GetTransparent() const { return Transparent_; }
  void SetTransparent(bool V);
  TColor GetFocusColor() const { return FocusColor_; }
  void SetFocusColor(TColor V) { FocusColor_ = V; }
  TColor GetFocusFontColor() const { return FocusFontColor_; }
  void SetFocusFontColor(TColor V) { FocusFontColor_ = V; }
  bool GetFocusBorder() const { return FocusBorder_; }
  void SetFocusBorder(bool V);
  TColor GetFocusBorderColor() const { return FocusBorderColor_; }
  void SetFocusBorderColor(TColor V) { FocusBorderColor_ = V; }
  bool GetFocusLabel() const { return FocusLabel_; }
  void SetFocusLabel(bool V) { FocusLabel_ = V; }
  int GetFocusWidthInc() const { return FocusWidthInc_; }
  void SetFocusWidthInc(int V) { FocusWidthInc_ = V; }
  AdvEdit::TEditAlign GetFocusAlign() const { return FocusAlign_; }
  void SetFocusAlign(AdvEdit::TEditAlign V) { FocusAlign_ = V; }
  TColor GetModifiedColor() const { return ModifiedColor_; }
  void SetModifiedColor(TColor V) { ModifiedColor_ = V; }
  bool GetShowModified() const { return ShowModified_; }
  void SetShowModified(bool V) { ShowModified_ = V; }
  TColor GetErrorColor() const { return ErrorColor_; }
  void SetErrorColor(TColor V) { ErrorColor_ = V; }
  TColor GetErrorFontColor() const { return ErrorFontColor_; }
  void SetErrorFontColor(TColor V) { ErrorFontColor_ = V; }
  bool GetShowError() const { return ShowError_; }
  void SetShowError(bool V) { ShowError_ = V; }
  int GetErrorMarkerPos() const { return ErrorMarkerPos_; }
  void SetErrorMarkerPos(int V);
  int GetErrorMarkerLen() const { return ErrorMarkerLen_; }
  void SetErrorMarkerLen(int V);
  TColor GetDisabledColor() const { return DisabledColor_; }
  void SetDisabledColor(TColor V);
  bool GetDisabledBorder() const { return DisabledBorder_; }
  void SetDisabledBorder(bool V);
  bool GetShowURL() const { return ShowURL_; }
  void SetShowURL(bool V);
  TColor GetURLColor() const { return URLColor_; }
  void SetURLColor(TColor V) { URLColor_ = V; }
  const std::string& GetEmptyText() const { return EmptyText_; }
  void SetEmptyText(const std::string& V);
  bool GetHintShowLargeText() const { return HintShowLargeText_; }
  void SetHintShowLargeText(bool V) { HintShowLargeText_ = V; }

  // ---- label ----
  std::string GetLabelCaption() const;
  void SetLabelCaption(const std::string& V);
  TLabelPosition GetLabelPosition() const { return LabelPosition_; }
  void SetLabelPosition(TLabelPosition V);
  int GetLabelMargin() const { return LabelMargin_; }
  void SetLabelMargin(int V);
  bool GetLabelTransparent() const { return LabelTransparent_; }
  void SetLabelTransparent(bool V);
  bool GetLabelAlwaysEnabled() const { return LabelAlwaysEnabled_; }
  void SetLabelAlwaysEnabled(bool V);
  TFont* GetLabelFont() { return LabelFont_.get(); }
  void SetLabelFont(TFont* V);
  TLabel* GetEditLabel() const { return Label_; }

  // ---- lookup, persistence ----
  TLookupSettings* GetLookup() { return Lookup_.get(); }
  void SetLookup(TLookupSettings* V) { Lookup_->Assign(V); }
  AdvEdit::TPersistence* GetPersistence() { return Persistence_.get(); }
  void SetPersistence(AdvEdit::TPersistence* V) { Persistence_->Assign(V); }
  TListHintWindow* GetLookupPopup() const { return LookupPopup_; }
  virtual void LoadPersistence();
  virtual void SavePersistence();

  // ---- drag and drop ----
  bool GetOleDropTarget() const { return OleDropTarget_; }
  void SetOleDropTarget(bool V);
  bool GetOleDropSource() const { return OleDropSource_; }
  void SetOleDropSource(bool V) { OleDropSource_ = V; }
  bool GetDropTargetRegistered() const { return DropTargetRegistered_; }
  TPoint GetDropCaret() const { return DropCaret_; }
  // The drop caret follows a drag over the edit (client point); a drop inserts the first line.
  void MoveDropCaret(TPoint ClientPt);
  void HideDropCaret();
  // False when the edit refuses the text (read-only, its type, MaxLength).
  bool DropTextAt(TPoint ClientPt, const std::string& Text);

  // ---- state ----
  bool GetModifiedState() const { return ModifiedState_; }
  void SetModifiedState(bool Flag);
  bool GetErrorState() const { return ErrorState_; }
  void SetErrorState(bool Flag);
  TColor GetNormalColor() const { return NormalColor_; }
  TColor GetNormalFontColor() const { return NormalFontColor_; }
  bool GetURLLook() const { return URLLook_; }
  const std::string& GetFocusText() const { return FocusText_; }
  void SelectValue();
  // What the user may edit is the value: selecting all selects it, not the prefix and suffix.
  void SelectAll() { SelectValue(); }
  void CaretToDecimal();

  virtual bool ValidateValue(const std::string& Value);
  virtual void DoValueValidate(const std::string& Value, bool& IsValid);
  virtual bool IsURL(const std::string& Value) const;

  void Loaded() override;
  void WndProc(TMessage& Message) override;

  TValueValidateEvent OnValueValidate;
  AdvEdit::TClipboardEvent OnClipboardCopy, OnClipboardCut, OnClipboardPaste;
  TLookupSelectEvent OnLookupSelect;
  TLookupIndexSelectEvent OnLookupIndexSelect;
  TURLClickEvent OnURLClick;
  TNotifyEvent OnLabelClick, OnLabelDblClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow(HDC DC) override;
  void Change() override;

  // The left and right text margins in pixels (an edit with a button reserves its width).
  int LeftMargin_Adv_ = 0, RightMargin_Adv_ = 0;
  void ApplyTextMargins();
  bool InLoading() const { return InState(csLoading); }
  bool InDesign() const { return InState(csDesigning); }
  int PrefixLen() const;
  // Writes the whole window text without going through the Text rules.
  void SetWindowText(const std::string& S);
  void ShowLookup();
  void SelectLookupItem();
  void DrawBorder();
  bool MouseInside_ = false;

 private:
  void UpdateStyleBits();
  void RecreateAndNudge();
  void UpdateLabelPos();
  void FontColor(TColor C);
  void SetURLLook(bool On);
  bool ShowsURL() const;
  // An edit that masks its value (etPassword or a PasswordChar of its own): the value never shows
  // outside the edit nor leaves it.
  bool IsPassword() const { return GetPasswordChar() != 0; }
  void FormatMoneyLive();
  std::string GroupedIntegerPart(const std::string& Whole) const;
  bool ThousandGroupBlocked(const std::string& Value, int Caret) const;
  bool FractionFull(const std::string& Value, int Caret) const;
  int DecimalCaretLimit() const;
  void SignToggle(bool ModifiedAfterRemoval);
  void HandleChar(TMessage& M);
  // The etMixedCase name rule after an edit that began with the selection at SelSBefore, the
  // window text SizeBefore bytes long and at version VersionBefore: a typed character has it run
  // (over the words the edit reaches when the value was as the rule leaves it, else over the whole
  // value); a deletion is only checked, so that the next key knows whether it may stay local.
  void NameRuleAfterEdit(int SelSBefore, size_t SizeBefore, unsigned VersionBefore, bool Typed);
  void ClosingStep();
  bool HandleKeyDown(TMessage& M);
  void HandlePaste();
  // Puts Text in place of the value's characters SelS.. SelS + SelL (window positions, kept
  // inside the value) when the edit's type accepts the result. Returns whether it went in.
  bool InsertChecked(std::string Text, int SelS, int SelL, bool Pasting);
  void FocusGained();
  void FocusLost(HWND NewFocus);
  void KeepSelectionInValue();
  void PaintOverlays(HDC DC);
  void DrawErrorMarker(HDC DC);
  void HintShow(TMessage& M);

  TAdvEditType EditType_ = etString;
  AdvEdit::TEditAlign EditAlign_ = AdvEdit::eaLeft;
  short Precision_ = 0;
  bool Signed_ = false;
  std::string Prefix_, Suffix_, ValidChars_;
  short LengthLimit_ = 0;
  bool TabOnFullLength_ = false;
  bool AutoThousandSeparator_ = true;
  bool ExcelStyleDecimalSeparator_ = false;
  bool AllowNumericNullValue_ = false;
  bool CanUndo_Adv_ = true;
  bool ReturnIsTab_ = false, AutoFocus_ = false;

  bool Flat_ = false;
  TColor FlatLineColor_ = clBlack;
  bool FlatParentColor_ = true, SoftBorder_ = false, Transparent_ = false;
  TColor FocusColor_ = clNone, FocusFontColor_ = clWindowText;
  bool FocusBorder_ = false;
  TColor FocusBorderColor_ = clNone;
  bool FocusLabel_ = false;
  int FocusWidthInc_ = 0;
  AdvEdit::TEditAlign FocusAlign_ = AdvEdit::eaDefault;
  TColor ModifiedColor_ = clHighlight;
  bool ShowModified_ = false;
  TColor ErrorColor_ = clRed, ErrorFontColor_ = clWhite;
  bool ShowError_ = false;
  int ErrorMarkerPos_ = 0, ErrorMarkerLen_ = 0;
  TColor DisabledColor_ = clSilver;
  bool DisabledBorder_ = true;
  bool ShowURL_ = false;
  TColor URLColor_ = clBlue;
  std::string EmptyText_;
  bool HintShowLargeText_ = false;

  TLabel* Label_ = nullptr;
  TLabelPosition LabelPosition_ = lpLeftTop;
  int LabelMargin_ = 4;
  bool LabelTransparent_ = false, LabelAlwaysEnabled_ = false;
  std::unique_ptr<TFont> LabelFont_;

  std::unique_ptr<TLookupSettings> Lookup_;
  std::unique_ptr<AdvEdit::TPersistence> Persistence_;
  TListHintWindow* LookupPopup_ = nullptr;
  TListBox* LookupList_ = nullptr;

  TColor NormalColor_ = clWindow, NormalFontColor_ = clWindowText;
  TBorderStyle SavedBorderStyle_ = bsSingle;
  AdvEdit::TEditAlign SavedEditAlign_ = AdvEdit::eaLeft;
  std::string FocusText_;
  bool ErrorState_ = false, ModifiedState_ = false, URLLook_ = false;
  int LoadedHeight_ = -1;
  bool Validating_ = false, FocusAlignChanging_ = false, SkipNextChange_ = false;
  bool IsWinXP_ = true, ComCtl6_ = true;

  // The text version at which the value was known to be as the name rule leaves it (~0u: not
  // known), and where its first " Mc" starts then.
  unsigned NameRuleVersion_ = ~0u;
  size_t NameRuleFirstMc_ = AdvEdit::NoMc;

  bool OleDropTarget_ = false, OleDropSource_ = false, DropTargetRegistered_ = false;
  bool DragFromSelf_ = false, DragPending_ = false, DroppedOntoSelection_ = false;
  TPoint DropCaret_{-1, -1};
  std::unique_ptr<TEditDropTarget> DropTarget_;
  void RegisterDropTarget();
  TPoint CharPosition(int C);
  int CharAt(TPoint ClientPt);
};
