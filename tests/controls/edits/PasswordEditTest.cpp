// A password never shows outside its edit nor leaves it, whatever the kind of edit that masks it:
// the text and the input method's composition are drawn masked, the method is told it types a
// password, copy and cut take nothing, word moves and a double click tell nothing of its blanks;
// a typed edit shows no long-value hint of it, starts no drag of it, offers no lookup items that
// begin as it does nor keeps it in its history, and never takes it for a link.
#include "controls/AdvEdBtn.h"
#include "controls/edits/EditTestSupport.h"
#include "platform/framework/Mask.h"
#include "platform/framework/Shell.h"
#include "support/MaskedEditChecks.h"

namespace {

class PasswordEditTest : public AdvEditDragTestBase {};

struct TMaskedKind {
  const char* Name;
  std::function<TCustomEdit*(TForm*)> Make;
};

TAdvEdit* Typed(TForm* F, TAdvEditType Type) {
  auto* E = new TAdvEdit(F);
  E->SetEditType(Type);
  return E;
}

const TMaskedKind MaskedKinds[] = {
    {"edit with a password character",
     [](TForm* F) {
       auto* E = new TEdit(F);
       E->SetPasswordChar('*');
       return static_cast<TCustomEdit*>(E);
     }},
    {"masked edit with a password character",
     [](TForm* F) {
       auto* E = new TMaskEdit(F);
       E->SetPasswordChar('#');
       return static_cast<TCustomEdit*>(E);
     }},
    {"typed password edit", [](TForm* F) { return static_cast<TCustomEdit*>(Typed(F, etPassword)); }},
    {"typed password edit with prefix and suffix",
     [](TForm* F) {
       TAdvEdit* E = Typed(F, etPassword);
       E->SetPrefix("pw ");
       E->SetSuffix(" !");
       return static_cast<TCustomEdit*>(E);
     }},
    // Its window would be multi-line for the text margins, and a multi-line window shows its text.
    {"typed text edit with a password character",
     [](TForm* F) {
       TAdvEdit* E = Typed(F, etString);
       E->SetPasswordChar(U'\u2022');
       return static_cast<TCustomEdit*>(E);
     }},
    {"typed edit with a button",
     [](TForm* F) {
       auto* E = new TAdvEditBtn(F);
       E->SetEditType(etPassword);
       return static_cast<TCustomEdit*>(E);
     }},
};

TEST_F(PasswordEditTest, EveryKindOfPasswordEditKeepsItsTextToItself) {
  for (const TMaskedKind& K : MaskedKinds) {
    SCOPED_TRACE(K.Name);
    TCustomEdit* E = K.Make(Form);
    E->SetParent(Form);
    E->SetBounds(120, 20, 160, 22);
    auto* A = dynamic_cast<TAdvEdit*>(E);
    ShowForm();

    MaskedEdit::ExpectTextDrawnMasked(E, [&](const std::string& V) { E->SetText(V); });
    E->SetText("ab");
    E->SetSelStart(E->GetTextLen());
    MaskedEdit::ExpectCompositionMasked(E);
    MaskedEdit::ExpectImeToldPassword(E, Other());

    Focus(E);
    E->SetText("se cret");
    MaskedEdit::ExpectCopyAndCutRefused(E, [&] { E->SelectAll(); });

    // Word moves and a double click take the text as one word, blanks and all.
    E->SetText("se cret");
    Key(VK_END);
    const int End = E->GetSelStart();
    Key(VK_HOME);
    const int Start = E->GetSelStart();
    KeyWith(VK_RIGHT, false, true);
    EXPECT_EQ(E->GetSelStart(), End) << "ctrl+right stopped at a blank";
    KeyWith(VK_LEFT, false, true);
    EXPECT_EQ(E->GetSelStart(), Start) << "ctrl+left stopped at a blank";
    const TPoint At = E->PosFromChar(Start + 1);
    const TPoint P = E->ClientToScreen({At.X + 1, At.Y + 5});
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    Pump();
    EXPECT_EQ(E->GetSelLength(), End - Start) << "a double click selected a word of it";

    if (!A) {
      delete E;
      continue;
    }
    // No long-value hint.
    A->SetHintShowLargeText(true);
    A->SetText("a value far wider than the edit it is typed in");
    THintInfo HI;
    HI.HintStr = "short";
    A->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&HI));
    EXPECT_EQ(HI.HintStr, "short");

    // No drag out of it: a drop target elsewhere gets nothing, and the text stays.
    auto* Target = Make(120, 120, 160);
    Target->SetOleDropTarget(true);
    A->SetOleDropSource(true);
    A->SetText("secret");
    Focus(A);
    A->SelectAll();
    const TPoint Out = Target->ClientToScreen({20, 8});
    QueueSimulatedDrag({{Out}, {Out}});
    const TPoint In = A->ClientToScreen({A->PosFromChar(A->GetSelStart() + 1).X + 1, 8});
    InputMouseMove(In);
    InputMouseDown(mbLeft, In);
    Pump();
    InputMouseMove({In.X + 4, In.Y});
    Pump();
    InputMouseUp(mbLeft, Out);
    Pump();
    EXPECT_EQ(Target->GetText(), "");
    EXPECT_EQ(A->GetText(), "secret");
    delete Target;
    ResetDragDrop();

    // No lookup items that begin as it does, and nothing of it kept in the history.
    A->GetLookup()->SetEnabled(true);
    A->GetLookup()->SetHistory(true);
    A->GetLookup()->GetDisplayList()->SetCommaText("secret,second");
    A->SetText("");
    Focus(A);
    Type("sec");
    EXPECT_FALSE(A->GetLookupPopup()->GetVisible()) << "the lookup list shows items that begin as the password";
    Focus(Other());
    EXPECT_EQ(A->GetLookup()->GetDisplayList()->GetCommaText(), "secret,second");
    A->GetLookup()->SetEnabled(false);

    // Never a link: no link look, and a click opens nothing.
    TLinkRecorder Links;
    A->SetShowURL(true);
    A->SetText("www.example.org");
    Focus(A);
    Click(A, 10, 8);
    EXPECT_FALSE(A->GetURLLook());
    EXPECT_TRUE(Links.Opened.empty());
    delete A;
  }
}

}  // namespace
