// Message boxes as our own forms, file and folder dialogs, and the request path that lets tests
// answer them.
#include "platform/framework/Dialogs.h"
#include "platform/core/ComponentWatch.h"

#include <algorithm>
#include <cstdio>

#include "platform/framework/StdCtrls.h"
#include "platform/windows/Backend.h"

namespace {

// The responder lives in a function-local static, so it exists from the first call on, even one
// made while other globals are still being set up. An empty function means none is installed.
TDialogResponder& Responder() {
  static TDialogResponder R;
  return R;
}
TUnexpectedDialogHandler& Unexpected() {
  static TUnexpectedDialogHandler H;
  return H;
}
TNativeChooser& Native() {
  static TNativeChooser N;
  return N;
}

// Having no backend at all counts as headless, so a box requested then is reported through
// RunDialogRequest instead of being built as a form.
bool IsHeadless() {
  TWindowBackend* B = GetWindowBackend();
  return !B || B->Name() == "headless";
}

std::string AppTitle() {
  if (Application && !Application->GetTitle().empty()) return Application->GetTitle();
  return "Quenlow";
}

// The icon of a box, drawn by us: a red disc with a cross, a yellow triangle with "!", a blue
// disc with "i" or "?".
class TMessageIcon : public TGraphicControl {
 public:
  TMessageIcon(TComponent* Owner, TMsgDlgType Type) : TGraphicControl(Owner), Type_(Type) { SetBounds(0, 0, 32, 32); }

 protected:
  void Paint() override {
    TCanvas* C = GetCanvas();
    C->GetPen()->SetStyle(psSolid);
    C->GetPen()->SetWidth(1);
    C->GetFont()->SetName("Arial");
    C->GetFont()->SetHeight(-22);
    C->GetFont()->SetStyle(TFontStyles{fsBold});
    C->GetFont()->SetColor(clWhite);
    std::string Glyph;
    if (Type_ == mtWarning) {
      C->GetPen()->SetColor(RGB(160, 120, 0));
      C->GetBrush()->SetColor(RGB(250, 200, 30));
      TPoint P[3] = {{16, 1}, {31, 30}, {1, 30}};
      C->Polygon(P, 3);
      C->GetFont()->SetColor(clBlack);
      C->GetFont()->SetHeight(-18);
      Glyph = "!";
    } else {
      TColor Fill = Type_ == mtError ? RGB(210, 40, 40) : RGB(40, 100, 210);
      C->GetPen()->SetColor(Fill);
      C->GetBrush()->SetColor(Fill);
      C->Ellipse(1, 1, 31, 31);
      Glyph = Type_ == mtError ? "\xC3\x97" : Type_ == mtConfirmation ? "?" : "i";
    }
    // The brush is cleared only after the shape has been filled with it. A solid brush here would
    // paint a background box behind the glyph.
    C->GetBrush()->SetStyle(bsClear);
    // The triangle is widest at its base, so its glyph is centred in a rectangle starting 6 pixels
    // lower; the disc uses the full 32 by 32 area.
    TRect R = Rect(0, Type_ == mtWarning ? 6 : 0, 32, 32);
    DrawText(C, Glyph, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

 private:
  TMsgDlgType Type_;
};

class TMessageText : public TGraphicControl {
 public:
  explicit TMessageText(TComponent* Owner) : TGraphicControl(Owner) {}

 protected:
  void Paint() override {
    TCanvas* C = GetCanvas();
    C->GetFont()->Assign(GetFont());
    C->GetBrush()->SetStyle(bsClear);
    TRect R = GetClientRect();
    // These wrapping flags are the ones BuildBox measures with. If the two sets differ, the text
    // can wrap to another height than the one reserved for it.
    DrawText(C, GetCaption(), R, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  }
};

std::string ButtonCaption(TMsgDlgBtn B) {
  switch (B) {
    case mbYes: return "&Yes";
    case mbNo: return "&No";
    case mbOK: return "OK";
    case mbCancel: return "Cancel";
    case mbAbort: return "&Abort";
    case mbRetry: return "&Retry";
    case mbIgnore: return "&Ignore";
    case mbAll: return "&All";
    case mbNoToAll: return "N&o to All";
    case mbYesToAll: return "Yes to &All";
    case mbHelp: return "&Help";
  }
  return "";
}

// The result stored on each button and reported in the request. Help maps to mrNone, so it stands
// for no answer.
int ButtonResult(TMsgDlgBtn B) {
  switch (B) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
  }
  return mrNone;
}

std::string TypeCaption(TMsgDlgType T) {
  switch (T) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
    case mtCustom: break;
  }
  // Reached for mtCustom, which has no caption of its own and takes the application title.
  return AppTitle();
}

std::vector<TMsgDlgBtn> ButtonsOf(TMsgDlgButtons Buttons) {
  std::vector<TMsgDlgBtn> R;
  // A set carries no display order, so this list fixes the order from left to right: a set of
  // Cancel and Yes gives Yes, Cancel. A button kind absent from this list would never be shown.
  for (TMsgDlgBtn B : {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp})
    if (Buttons.Contains(B)) R.push_back(B);
  return R;
}

// Builds the box: icon and wrapped text above a centred row of buttons.
// The first Count paragraphs of Text (ended by CR LF, LF or CR), or the whole text.
std::string LeadingParagraphs(const std::string& Text, size_t Count) {
  // With Count 2, "a\r\nb\nc" gives "a\r\nb": the CR at 1 is the first end, the LF at 4 the
  // second, and the text before it is returned. Text with fewer ends than Count comes back whole.
  size_t At = 0;
  for (size_t Seen = 0; At < Text.size(); ++At) {
    if (Text[At] != '\r' && Text[At] != '\n') continue;
    if (++Seen == Count) return Text.substr(0, At);
    // Steps over the LF of a CR LF pair, which would otherwise count as a second paragraph.
    if (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n') ++At;
  }
  return Text;
}

// Owner: the window the box is about (null: the form the user works in); the box shows on its
// monitor.
TForm* BuildBox(const std::string& Text, const std::string& Caption, TMsgDlgType Type, const std::vector<TMsgDlgBtn>& Buttons,
                int DefaultIndex, int CancelIndex, HWND Owner = nullptr) {
  // The application owns the form, so it is freed with the application at the latest. ShowBox
  // deletes it sooner, and must therefore watch for either happening first.
  TForm* F = TForm::CreateNew(Application);
  F->SetBorderStyle(bsDialog);
  F->SetCaption(Caption);
  F->SetPosition(poScreenCenter);
  TRect OwnerRect;
  // The tests run in this order so that OwnerRect is filled whenever Owned is true; it must not be
  // read otherwise. Going to the root ancestor lets a handle of a child control stand for its
  // whole window.
  const bool Owned = Owner && IsWindow(Owner) && GetWindowRect(GetAncestorRoot(Owner), &OwnerRect);
  F->GetFont()->SetName("Segoe UI");
  F->GetFont()->SetSize(9);
  F->SetColor(clBtnFace);
  const int Margin = 12, BtnW = 75, BtnH = 23, BtnGap = 6;
  // A one-pixel bitmap lends a canvas for measuring before the form has a window. It needs the
  // form's font, or the sizes below won't match what is drawn.
  TBitmap Measure(1, 1);
  TCanvas* MC = Measure.GetCanvas();
  MC->GetFont()->Assign(F->GetFont());
  bool HasIcon = Type != mtCustom;
  // The text starts at 12 + 32 + 12 = 56 with an icon and at 12 without one.
  int TextLeft = Margin + (HasIcon ? 32 + Margin : 0);
  // The box fits the monitor's work area (with room for the frame the window manager adds): a
  // text too tall or too wide for it scrolls in a read-only memo, so the buttons stay on screen.
  const TRect Work = Owned ? MonitorOfRect(OwnerRect).WorkArea : ActiveWorkArea();
  // Holds back 60 for the frame and 36 + 4 + 23 = 63 for margins and buttons: a work area 1040
  // high leaves 917 for text. The lower bounds keep a usable text area on a very small monitor.
  const int MaxTextH = std::max(64, Work.Height() - 60 - (3 * Margin + 4 + BtnH));
  const int MaxTextW = std::max(200, Work.Width() - 40 - TextLeft - Margin);
  // Each paragraph takes a line at least: of a text of more paragraphs than the box can show,
  // only those that fill it are measured, and the box scrolls (a list of a hundred thousand
  // problems would otherwise be measured whole before anything shows).
  const size_t Shown = static_cast<size_t>(MaxTextH / std::max(1, MC->TextHeight("Ag")) + 2);
  // Text wraps at 380 pixels, and measuring grows the rectangle to fit. Empty text is measured as
  // one space so that the box still gets the height of a line.
  TRect TR = Rect(0, 0, 380, 0);
  DrawText(MC, Text.empty() ? std::string(" ") : LeadingParagraphs(Text, Shown), TR,
           DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  // Shown includes two lines more than fit, so a text cut short still measures too tall and lands
  // here: with 917 available and lines of 15, 61 + 2 = 63 lines make 945. Without the extra lines
  // a shortened text could pass as one that fits.
  const bool Scrolls = TR.Height() > MaxTextH || TR.Width() > MaxTextW;
  if (Scrolls) {
    // The scroll bar and 16 pixels of padding are taken off the limit first and added back after,
    // so the memo keeps the measured wrapping width yet stays within MaxTextW. With a bar of 17,
    // text 380 wide gives a memo of 413.
    TR.Right = TR.Left + std::min(TR.Width(), MaxTextW - GetSystemMetrics(SM_CXVSCROLL) - 16) +
               GetSystemMetrics(SM_CXVSCROLL) + 16;
    TR.Bottom = TR.Top + std::min(TR.Height(), MaxTextH);
  }
  // Never lower than the icon, which would otherwise run into the button row under a single line
  // of text.
  int TextH = std::max(TR.Height(), HasIcon ? 32 : 0);
  int BtnCount = std::max<int>(1, static_cast<int>(Buttons.size()));
  // Gaps lie only between buttons: three take 3 * 75 + 2 * 6 = 237. This row can be what decides
  // the width of the box when the text is short.
  int RowW = BtnCount * BtnW + (BtnCount - 1) * BtnGap;
  int ClientW = std::max(TextLeft + TR.Width() + Margin, RowW + 2 * Margin);
  ClientW = std::max(ClientW, 180);
  int BtnTop = Margin + TextH + Margin + 4;
  F->SetClientWidth(ClientW);
  F->SetClientHeight(BtnTop + BtnH + Margin);
  if (HasIcon) {
    auto* Icon = new TMessageIcon(F, Type);
    Icon->SetName("Image");
    Icon->SetParent(F);
    Icon->SetBounds(Margin, Margin, 32, 32);
  }
  if (Scrolls) {
    auto* Memo = new TMemo(F);
    Memo->SetName("Message");
    Memo->SetParent(F);
    Memo->SetReadOnly(true);
    Memo->SetTabStop(false);  // Enter and Escape still reach the buttons
    Memo->SetWordWrap(true);
    Memo->SetScrollBars(ssVertical);
    Memo->SetColor(clBtnFace);
    std::string Lines;
    Lines.reserve(Text.size() + Text.size() / 16);
    // Gives each bare LF a CR before it for the memo and leaves existing pairs alone: "a\nb\r\nc"
    // becomes "a\r\nb\r\nc". The reserve above leaves room for some added characters; more only
    // cost a reallocation.
    for (size_t I = 0; I < Text.size(); ++I) {
      if (Text[I] == '\n' && (I == 0 || Text[I - 1] != '\r')) Lines += '\r';
      Lines += Text[I];
    }
    Memo->SetText(Lines);
    Memo->SetBounds(TextLeft, Margin, TR.Width(), TR.Height());
  } else {
    auto* Msg = new TMessageText(F);
    Msg->SetName("Message");
    Msg->SetParent(F);
    Msg->SetCaption(Text);
    // Text lower than the icon is centred against it: a height of 15 beside 32 moves down by 8.
    // The two extra pixels of width give slack, so a line measured to fit exactly does not wrap
    // again.
    Msg->SetBounds(TextLeft, Margin + (TextH - TR.Height()) / 2, TR.Width() + 2, TR.Height());
  }
  int X = (ClientW - RowW) / 2;
  TButton* DefaultButton = nullptr;
  for (size_t I = 0; I < Buttons.size(); ++I) {
    auto* B = new TButton(F);
    // The component name comes from the caption without accelerator mark and spaces, since a
    // component name must be an identifier: "N&o to All" becomes "NotoAll". Changing a caption
    // therefore renames its button.
    std::string N = StdCtrlsDetail::StripAccel(ButtonCaption(Buttons[I]));
    N.erase(std::remove(N.begin(), N.end(), ' '), N.end());
    B->SetName(N);
    B->SetParent(F);
    B->SetCaption(ButtonCaption(Buttons[I]));
    B->SetModalResult(ButtonResult(Buttons[I]));
    B->SetBounds(X, BtnTop, BtnW, BtnH);
    if (static_cast<int>(I) == DefaultIndex) {
      B->SetDefault(true);
      DefaultButton = B;
    }
    // CancelIndex may be -1, which matches no button, so the box then has none that answers
    // Escape.
    if (static_cast<int>(I) == CancelIndex) B->SetCancel(true);
    X += BtnW + BtnGap;
  }
  // The default button takes the focus when the box shows.
  if (DefaultButton) DefaultButton->SetTabOrder(0);
  // Comes last because centring needs the final outer size. The position mode has to change too,
  // as poScreenCenter would override these bounds on showing. Adding Work.Left matters on a second
  // monitor: with its left edge at 1920 and a width of 1920, a box 400 wide goes to 2680.
  if (Owned) {
    F->SetPosition(poDesigned);
    F->SetBounds(Work.Left + (Work.Width() - F->GetWidth()) / 2, Work.Top + (Work.Height() - F->GetHeight()) / 2, F->GetWidth(),
                 F->GetHeight());
  }
  return F;
}

TMsgDlgType TypeFromMB(UINT Type) {
  // The icon bits form one code, not separate flags: 0x30 is a warning, not 0x10 and 0x20
  // together. They must be masked and compared whole.
  switch (Type & 0xF0) {
    case MB_ICONERROR: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONWARNING: return mtWarning;
    case MB_ICONINFORMATION: return mtInformation;
    default: return mtCustom;
  }
}

std::vector<TMsgDlgBtn> ButtonsFromMB(UINT Type) {
  // The low four bits hold the button code. MB_OK is 0 and takes the default branch, as does a
  // code not listed here.
  switch (Type & 0x0F) {
    case MB_OKCANCEL: return {mbOK, mbCancel};
    case MB_ABORTRETRYIGNORE: return {mbAbort, mbRetry, mbIgnore};
    case MB_YESNOCANCEL: return {mbYes, mbNo, mbCancel};
    case MB_YESNO: return {mbYes, mbNo};
    case MB_RETRYCANCEL: return {mbRetry, mbCancel};
    default: return {mbOK};
  }
}

// Takes over the box: it is deleted here on return and on an exception alike, so callers must not
// touch it afterwards.
int ShowBox(const TDialogRequest& Req, TForm* Box) {
  (void)Req;
  // A handler run by the box's loop may free the box (or the application that owns it).
  TComponentWatch Watch(Box);
  int R = mrCancel;
  try {
    R = Box->ShowModal();
  } catch (...) {
    // An exception from a handler leaves through here; the box is deleted before it travels on,
    // unless it has already gone.
    if (!Watch.Gone()) delete Box;
    throw;
  }
  if (!Watch.Gone()) delete Box;
  return R;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TDialogResponder SetDialogResponder(TDialogResponder R) {
  // The old responder is handed back so that the caller can reinstall it later, as
  // TScriptedDialogs does.
  TDialogResponder Old = std::move(Responder());
  Responder() = std::move(R);
  return Old;
}

TUnexpectedDialogHandler SetUnexpectedDialogHandler(TUnexpectedDialogHandler H) {
  TUnexpectedDialogHandler Old = std::move(Unexpected());
  Unexpected() = std::move(H);
  return Old;
}

void SetNativeChooser(TNativeChooser C) { Native() = std::move(C); }

std::string DescribeDialogRequest(const TDialogRequest& Req) {
  switch (Req.Kind) {
    case dkMessageBox: return "message box \"" + Req.Caption + "\": " + Req.Text;
    case dkOpenFile: return "open dialog \"" + Req.Caption + "\"";
    case dkSaveFile: return "save dialog \"" + Req.Caption + "\"";
    case dkFolder: return "folder browser \"" + Req.Caption + "\"";
  }
  return Req.Text;
}

// An installed responder comes first, whatever the backend; then the headless report; then the
// native chooser. Whatever nobody answers comes back as Cancel, unless the headless path throws.
TDialogAnswer RunDialogRequest(const TDialogRequest& Req) {
  if (Responder()) return Responder()(Req);
  TDialogAnswer A;
  A.Result = Req.Kind == dkMessageBox ? IDCANCEL : mrCancel;
  if (IsHeadless()) {
    // The handler may return normally, and the request is then answered Cancel. The exception is
    // raised only when no handler is installed.
    if (Unexpected()) {
      Unexpected()(Req);
      return A;
    }
    throw EUnexpectedDialog("Unexpected " + DescribeDialogRequest(Req));
  }
  if (Req.Kind == dkMessageBox) return A;  // boxes are shown by the callers as forms
  if (Native()) {
    // The chooser fills in the file fields of A, but its return value alone decides Result and
    // replaces anything it stored there.
    A.Result = Native()(Req, A) ? mrOk : mrCancel;
    return A;
  }
  std::fprintf(stderr, "No native chooser for the %s\n", DescribeDialogRequest(Req).c_str());
  return A;
}

namespace {

// A box: answered by the responder (or reported) headless, shown as our form otherwise.
int RunBox(TDialogRequest& Req, const std::vector<TMsgDlgBtn>& Buttons, int DefaultIndex, int CancelIndex, HWND Owner = nullptr) {
  // Lists the buttons for whoever answers the request, without accelerator marks. It appends, so
  // Req must arrive with an empty list.
  for (TMsgDlgBtn B : Buttons) Req.Buttons.emplace_back(StdCtrlsDetail::StripAccel(ButtonCaption(B)), ButtonResult(B));
  // On a native backend with no responder, RunDialogRequest would answer a message box Cancel
  // without showing it, so that case has to go to ShowBox.
  if (Responder() || IsHeadless()) return RunDialogRequest(Req).Result;
  return ShowBox(Req, BuildBox(Req.Text, Req.Caption, Req.DlgType, Buttons, DefaultIndex, CancelIndex, Owner));
}

// A Wanted index in range wins. Otherwise the outer loop runs over preferences, so OK beats Yes
// wherever each stands: Yes, No, OK gives 2. Abort, Retry, Ignore has neither and gives 0.
int DefaultOf(const std::vector<TMsgDlgBtn>& B, int Wanted) {
  if (Wanted >= 0 && Wanted < static_cast<int>(B.size())) return Wanted;
  for (TMsgDlgBtn X : {mbOK, mbYes})
    for (size_t I = 0; I < B.size(); ++I)
      if (B[I] == X) return static_cast<int>(I);
  return 0;
}

// Finds the button Escape presses, by preference and not by position: Yes, No gives 1. Abort,
// Retry, Ignore has no match and gives -1, which callers must test before indexing.
int CancelOf(const std::vector<TMsgDlgBtn>& B) {
  for (TMsgDlgBtn X : {mbCancel, mbNo, mbOK})
    for (size_t I = 0; I < B.size(); ++I)
      if (B[I] == X) return static_cast<int>(I);
  return -1;
}

}  // namespace

int MessageBox(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type) {
  TDialogRequest Req;
  Req.Kind = dkMessageBox;
  Req.Text = Text;
  Req.Caption = Caption.empty() ? "Error" : Caption;
  Req.Type = Type;
  Req.DlgType = TypeFromMB(Type);
  std::vector<TMsgDlgBtn> B = ButtonsFromMB(Type);
  // The third-button flag is tested before the second. The index may exceed the number of buttons
  // and is clamped in the call below: MB_YESNO with MB_DEFBUTTON3 goes from 2 to 1, the No button.
  int Def = (Type & MB_DEFBUTTON3) ? 2 : (Type & MB_DEFBUTTON2) ? 1 : 0;
  // A Cancel result is then translated for boxes without a Cancel button: a closed Yes/No box
  // gives IDNO, an OK box IDOK. Abort/Retry/Ignore has no such button and keeps IDCANCEL. Answers
  // from a responder pass through the same step, so a scripted Cancel to a Yes/No box also gives
  // IDNO.
  int R = RunBox(Req, B, std::min<int>(Def, static_cast<int>(B.size()) - 1), CancelOf(B), Owner);
  // A box closed without a button answers Cancel only when it has one (else its only button).
  if (R == mrCancel && CancelOf(B) >= 0 && B[static_cast<size_t>(CancelOf(B))] != mbCancel)
    R = ButtonResult(B[static_cast<size_t>(CancelOf(B))]);
  return R;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  (void)HelpCtx;
  TDialogRequest Req;
  Req.Kind = dkMessageBox;
  Req.Text = Msg;
  Req.Caption = TypeCaption(DlgType);
  Req.DlgType = DlgType;
  std::vector<TMsgDlgBtn> B = ButtonsOf(Buttons);
  // An empty set still gets an OK button, so the user has something to press.
  if (B.empty()) B.push_back(mbOK);
  // The result is returned untranslated, unlike in MessageBox: a box without a Cancel button can
  // still give mrCancel when it is closed.
  return RunBox(Req, B, DefaultOf(B, -1), CancelOf(B));
}

void ShowMessage(const std::string& Msg) {
  TDialogRequest Req;
  Req.Kind = dkMessageBox;
  Req.Text = Msg;
  Req.Caption = AppTitle();
  Req.DlgType = mtCustom;
  // The only button is both default and cancel, so Enter and Escape both dismiss the box. The
  // result is dropped because there is nothing to choose.
  RunBox(Req, {mbOK}, 0, 0);
}

TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  std::vector<TMsgDlgBtn> B = ButtonsOf(Buttons);
  if (B.empty()) B.push_back(mbOK);
  // Builds the form directly and makes no request, so a responder does not see it. With no owner
  // window given, it is centred on the screen.
  return BuildBox(Msg, TypeCaption(DlgType), DlgType, B, DefaultOf(B, -1), CancelOf(B));
}

// ---------------------------------------------------------------------------------------------

std::vector<TFileFilter> ParseFileFilter(const std::string& Filter) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  // The test includes the end position so that a bar at the very end still yields a last, empty
  // part.
  while (Start <= Filter.size()) {
    size_t Bar = Filter.find('|', Start);
    if (Bar == std::string::npos) {
      Parts.push_back(Filter.substr(Start));
      break;
    }
    Parts.push_back(Filter.substr(Start, Bar - Start));
    Start = Bar + 1;
  }
  std::vector<TFileFilter> R;
  // Takes parts in pairs: "Images|*.bmp; *.png|All" has three, giving one entry with the patterns
  // "*.bmp" and "*.png", while "All" has no partner and is dropped.
  for (size_t I = 0; I + 1 < Parts.size(); I += 2) {
    TFileFilter F;
    F.Name = Parts[I];
    std::string P = Parts[I + 1];
    size_t S = 0;
    while (S <= P.size()) {
      size_t Semi = P.find(';', S);
      std::string One = Trim(P.substr(S, Semi == std::string::npos ? std::string::npos : Semi - S));
      if (!One.empty()) F.Patterns.push_back(One);
      if (Semi == std::string::npos) break;
      S = Semi + 1;
    }
    // A pair whose pattern part is blank or only semicolons produces no entry.
    if (!F.Patterns.empty()) R.push_back(F);
  }
  return R;
}

std::string NormalizeDefaultExt(const std::string& DefaultExt) {
  std::string E = Trim(DefaultExt);
  // Strips leading stars and dots. If nothing else is left the search gives npos, which the
  // minimum turns into the whole length, so "*.*" becomes empty.
  E.erase(0, std::min(E.size(), E.find_first_not_of("*.")));
  // What remains must be a single plain extension: "*.a;*.b" has become "a;*.b" by now and is
  // rejected, so nothing is appended.
  if (E.find_first_of("*?/;|") != std::string::npos) return "";
  return E;
}

std::string ApplyDefaultExt(const std::string& FileName, const std::string& DefaultExt) {
  std::string E = NormalizeDefaultExt(DefaultExt);
  if (E.empty() || FileName.empty()) return FileName;
  // An extension already there is kept even when it differs: with "onx", "net" becomes "net.onx"
  // but "net.txt" stays.
  if (!ExtractFileExt(FileName).empty()) return FileName;
  return FileName + "." + E;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), Files_(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// Where a chooser starts: in the file name's own folder, else in the initial folder, else in the
// working folder, where the program's files are when it is given no other; never in a list of
// recent files.
std::string ChooserStartFolder(const std::string& FileName, const std::string& InitialDir) {
  const std::string Own = ExtractFilePath(FileName);
  // A folder that is empty or does not exist is passed over, so a stale path in the file name
  // falls back to the initial folder.
  for (const std::string& Folder : {Own, InitialDir})
    if (!Folder.empty() && DirectoryExists(Folder)) return ExcludeTrailingPathDelimiter(ExpandFileName(Folder));
  return ExcludeTrailingPathDelimiter(GetCurrentDir());
}

bool TOpenDialog::Execute() {
  TDialogRequest Req;
  // Kind is virtual, which lets the save dialog share this whole method and differ only in the
  // request and its default title.
  Req.Kind = Kind();
  Req.Caption = Title_.empty() ? (Kind() == dkSaveFile ? "Save As" : "Open") : Title_;
  Req.Filter = Filter_;
  Req.FilterIndex = FilterIndex_;
  Req.InitialDir = ChooserStartFolder(FileName_, InitialDir_);
  Req.FileName = FileName_;
  Req.DefaultExt = DefaultExt_;
  Req.Options = Options_;
  // The chooser runs a loop of its own, whose messages may free this dialog (with its form),
  // as may OnShow and OnClose: a dialog that went answers nothing.
  TComponentWatch Watch(this);
  // The request is already filled in, so properties OnShow changes on the dialog do not reach this
  // run's chooser.
  if (OnShow) OnShow(this);
  if (Watch.Gone()) return false;
  TDialogAnswer A = RunDialogRequest(Req);
  if (Watch.Gone()) return false;
  if (OnClose) OnClose(this);
  if (Watch.Gone() || A.Result != mrOk) return false;
  // Nothing is replaced before this point, so a cancelled run leaves the previous file name and
  // list as they were.
  Files_->Clear();
  std::vector<std::string> Chosen = A.Files;
  // A single name is folded into the list; when the answer has both, the list wins and FileName is
  // ignored.
  if (Chosen.empty() && !A.FileName.empty()) Chosen.push_back(A.FileName);
  if (Chosen.empty()) return false;
  for (auto& F : Chosen) Files_->Add(ApplyDefaultExt(F, DefaultExt_));
  // The first choice, with any default extension already added, becomes the dialog's file name and
  // so decides the start folder of the next run.
  FileName_ = Files_->Get(0);
  if (A.FilterIndex > 0) FilterIndex_ = A.FilterIndex;
  return true;
}

bool BrowseForFolder(const std::string& Title, const std::string& StartFolder, bool NewFolderButton, std::string& Folder) {
  TDialogRequest Req;
  Req.Kind = dkFolder;
  Req.Caption = Title;
  std::string Start = StartFolder.empty() ? GetCurrentDir() : StartFolder;
  // A start folder of one character, such as the root "/", is left whole; removing its separator
  // would leave nothing.
  if (Start.size() > 1) Start = ExcludeTrailingPathDelimiter(Start);
  Req.StartFolder = Start;
  Req.NewFolderButton = NewFolderButton;
  TDialogAnswer A = RunDialogRequest(Req);
  // OK without a folder name counts as a cancel. Folder is written only on success, so the
  // caller's value survives a false return.
  if (A.Result != mrOk || A.FileName.empty()) return false;
  Folder = A.FileName;
  return true;
}

// ---------------------------------------------------------------------------------------------

TScriptedDialogs::TScriptedDialogs() {
  // The lambda holds this object's address, so the object must stay in place while installed;
  // copying is disabled for that reason.
  Previous_ = SetDialogResponder([this](const TDialogRequest& Req) {
    // Recorded before it is answered, so even a request that ends in an exception appears in
    // Requests.
    Requests_.push_back(Req);
    if (Queue_.empty()) {
      if (Unexpected()) Unexpected()(Req);
      else throw EUnexpectedDialog("Unexpected " + DescribeDialogRequest(Req));
      TDialogAnswer A;
      A.Result = Req.Kind == dkMessageBox ? IDCANCEL : mrCancel;
      return A;
    }
    // Answers are used in the order they were queued, one for each request, whatever its kind.
    TDialogAnswer A = Queue_.front();
    Queue_.erase(Queue_.begin());
    return A;
  });
}

// Puts back the responder found at construction. Nested instances must therefore be destroyed in
// reverse order, or a responder pointing at a destroyed object would be reinstalled.
TScriptedDialogs::~TScriptedDialogs() { SetDialogResponder(std::move(Previous_)); }
