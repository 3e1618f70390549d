// Save, Save As and the toolbar's save: the output document built from the Active elements of
// the tree, written atomically, then read back as the project on screen.
#include <fcntl.h>
#include <unistd.h>

#include "editor/PasswordCodec.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Menus.h"

namespace {

const char* const NotSaved = "The Project can not be saved!\r\n";

// Characters of code 32 or less off both ends.
AnsiString TrimControls(const AnsiString& S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= 32) --e;
  return S.substr(b, e - b);
}

// A random-file reference as the program writes it: "RandomFile" and a number, in any case, once
// trimmed. Text that merely holds the word (a path, a password) is a value like any other.
bool IsRandomFileReference(const AnsiString& S) {
  const AnsiString t = TrimControls(S);
  if (t.size() <= 10 || LowerCase(t.substr(0, 10)) != "randomfile") return false;
  for (size_t i = 10; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// The number of a random-file reference.
AnsiString RandomFileNumber(const AnsiString& S) { return TrimControls(S).substr(10); }

// The random-file child an element holds as its only content, named in any case as the grid
// reads it (a hand-made file may spell it RandomFile); none else.
IXMLNode StoredRandomFile(const IXMLNode& N) {
  if (!N || N->GetNodeType() != ntElement) return nullptr;
  IXMLNode only = N->GetFirstChild();
  if (!only || only != N->GetLastChild() || only->GetNodeType() != ntElement) return nullptr;
  if (LowerCase(only->GetLocalName()) != "randomfile" || !only->IsTextElement()) return nullptr;
  return only;
}

// What element N's stored random-file child is written with: a number as the grid shows it once
// read (no blanks around it), anything else as it stands.
AnsiString StoredRandomFileText(const IXMLNode& N, const IXMLNode& Stored) {
  const AnsiString shown = TForm2::RandomFileReferenceText(N);
  return shown.empty() ? Stored->GetText() : RandomFileNumber(shown);
}

// A project element the writer can carry a value from: one holding text alone, or the stored
// random-file form (kept as it is, also when the grid never showed and converted it).
bool CarriesValue(const IXMLNode& N) {
  return N && N->GetNodeType() == ntElement && (N->IsTextElement() || StoredRandomFile(N));
}

// Fills value element V from project element N by the value rule.
void FillValue(const IXMLNode& V, const IXMLNode& N) {
  if (IXMLNode stored = StoredRandomFile(N)) {
    V->AddChild("RANDOMFILE")->SetText(StoredRandomFileText(N, stored));
    return;
  }
  const AnsiString s = N->GetText();
  if (IsRandomFileReference(s))
    V->AddChild("RANDOMFILE")->SetText(RandomFileNumber(s));
  else
    V->SetText(s);
}

}  // namespace

// ---- The commands --------------------------------------------------------------------------------

void TForm2::Save1Click(TObject*) { SaveProject(false, false); }

void TForm2::advButtonSaveClick(TObject*) { SaveProject(false, true); }

void TForm2::SaveAs1Click(TObject*) { SaveProject(true, false); }

bool TForm2::HaveProjectToSave(const AnsiString& Message) {
  // An empty or failed project must never overwrite a file.
  if (xmlProjectFile->GetActive() && xmlProjectFile->GetDocumentElement() &&
      TreeView1->GetItems()->GetFirstNode())
    return true;
  MessageBox(GetHandle(), Message, Application->GetTitle(), MB_ICONERROR | MB_OK);
  return false;
}

bool TForm2::SaveProject(bool AlwaysAsk, bool CheckPendingEdit) {
  if (!HaveProjectToSave("There is no project to save!")) return false;
  // Taking the focus off the grid ends its edit, so the typed value is in the project.
  if (TreeView1->CanFocus()) SetActiveControl(TreeView1);
  if (CheckPendingEdit) {
    bool allow = true;
    TreeView1Changing(TreeView1, TreeView1->GetSelected(), allow);
  }
  const AnsiString problems = ValidateProject(TreeView1->GetItems()->GetFirstNode(), "");
  if (!problems.empty()) {
    MessageBox(GetHandle(), NotSaved + problems, Application->GetTitle(), MB_ICONERROR | MB_OK);
    return false;
  }
  if (AlwaysAsk || ProjectFileName == "untitled.onx") {
    StartInProjectFolder(SaveDialog1);
    if (!SaveDialog1->Execute()) return false;
    // An empty name is no choice.
    if (SaveDialog1->GetFileName().empty()) return false;
    // The project takes the new name only once it was saved under it.
    const AnsiString previous = ProjectFileName;
    ProjectFileName = SaveDialog1->GetFileName();
    if (!WriteProject(true)) {
      ProjectFileName = previous;
      return false;
    }
    if (AlwaysAsk) AddToHistory();
    return true;
  }
  return WriteProject();
}

// ---- Writing --------------------------------------------------------------------------------------

void TForm2::RememberProjectFile(const TFileIdentity& Identity) {
  FProjectFileIdentity = Identity;
  FProjectIdentityName = Identity ? ProjectFileName : AnsiString();
  // The folder that holds the file read stays open for the saves to come. A name that cannot be
  // followed now, or no longer leads to the file read, is judged again, and said, at the save.
  std::string reason;
  if (!Identity || !FProjectAnchor.Open(ProjectFileName, reason) || !(FProjectAnchor.GetFileIdentity() == Identity))
    FProjectAnchor.Close();
}

bool TForm2::ChooseSaveTarget(TFileAnchor& Fresh, const TFileAnchor*& Target, TFileIdentity& Expected,
                              bool& AllowOwnerChange, bool NameChosen) {
  auto refuse = [&](const AnsiString& Why) {
    MessageBox(GetHandle(), NotSaved + AnsiString("\r\nCannot save file \"") + ProjectFileName + "\": " + Why,
               Application->GetTitle(), MB_ICONERROR | MB_OK);
    return false;
  };
  std::string reason;
  if (!Fresh.Open(ProjectFileName, reason)) return refuse(reason);
  Target = &Fresh;
  Expected = Fresh.GetFileIdentity();
  if (FProjectFileIdentity && ProjectFileName == FProjectIdentityName) {
    const bool sameEntry = FProjectAnchor.IsOpen() && Fresh.GetFolderIdentity() == FProjectAnchor.GetFolderIdentity() &&
                           Fresh.GetName() == FProjectAnchor.GetName();
    if (Fresh.GetFileIdentity() == FProjectFileIdentity) {
      // Written over the file that was opened, in the folder held since where that is the folder
      // the name leads to.
      if (sameEntry) Target = &FProjectAnchor;
    } else if (!Fresh.GetFileIdentity()) {
      // A name just chosen is where the user wants the project, free as it is now; a plain Save
      // would silently make a new file where the one opened is gone.
      if (!NameChosen)
        return refuse("It is no longer the file that was opened: it was moved or deleted, or a folder of its path "
                      "now leads elsewhere. Use Save As to save the project under a name of your choice.");
    } else if (MessageBox(GetHandle(),
                          "The file " + ProjectFileName +
                              " is no longer the file that was opened: it was replaced, or the name now leads to "
                              "another file through a link.\r\nSave the project there all the same?",
                          Application->GetTitle(), MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES) {
      return false;
    }
    // Else the file the user agreed to replace is the one replaced, or none.
  }
  // Asked only where the save could go through: a file or folder the user may not write is
  // refused by the write, which says why.
  const bool mayWrite = faccessat(Target->GetFolder(), ".", W_OK, AT_EACCESS) == 0 &&
                        (!Target->FileNow() || faccessat(Target->GetFolder(), Target->GetName().c_str(), W_OK, AT_EACCESS) == 0);
  const AnsiString change = mayWrite ? OwnershipChangeOnSave(*Target) : AnsiString();
  AllowOwnerChange = !change.empty();
  if (AllowOwnerChange && MessageBox(GetHandle(),
                                     "The file " + ProjectFileName + " is shared. " + change +
                                         ".\r\nReplace it all the same?",
                                     Application->GetTitle(), MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return false;
  return true;
}

bool TForm2::WriteProject(bool NameChosen) {
  // The file replaced is the one the name led to when it was looked up here (or none), written
  // through its folder: a name or folder swapped meanwhile makes the save refuse, never land elsewhere.
  TFileAnchor fresh;
  const TFileAnchor* target = nullptr;
  TFileIdentity expected, written;
  bool allowOwnerChange = false;
  if (!ChooseSaveTarget(fresh, target, expected, allowOwnerChange, NameChosen)) return false;
  std::string text, notKept;
  try {
    xmlModifiedProject->Clear();
    xmlModifiedProject->SetActive(true);
    xmlModifiedProject->SetVersion("1.0");
    xmlModifiedProject->SetEncoding("UTF-8");
    WriteElement(TreeView1->GetItems()->GetFirstNode(), xmlModifiedProject->GetNode());
    try {
      text = xmlModifiedProject->SaveToXML();
    } catch (const EXMLDocError& e) {
      throw EXMLDocError("Cannot save file \"" + ProjectFileName + "\": " + e.Message);
    }
    // A new file is for the user alone: projects hold passwords.
    std::string reason;
    if (!WriteFileAt(*target, expected, text, reason, PrivateFileMode, allowOwnerChange, &written, &notKept))
      throw EXMLDocError("Cannot save file \"" + ProjectFileName + "\": " + reason);
  } catch (const std::exception& E) {
    // Nothing was replaced: the old file and the project on screen stay as they were.
    xmlModifiedProject->Clear();
    MessageBox(GetHandle(), NotSaved + AnsiString("\r\n") + E.what(), Application->GetTitle(), MB_ICONERROR | MB_OK);
    return false;
  }

  // Saved, but shared differently than before: the user has to know whom to let in again.
  if (!notKept.empty())
    MessageBox(GetHandle(), "The project was saved to " + ProjectFileName + ".\r\n" + notKept + ".",
               Application->GetTitle(), MB_ICONWARNING | MB_OK);
  // The next save replaces the file just written, in the same folder.
  xmlModifiedProject->Clear();
  if (target == &fresh) FProjectAnchor = std::move(fresh);
  FProjectFileIdentity = written;
  FProjectIdentityName = ProjectFileName;
  // What the user sees from now on is what the file holds: the bytes just written, not what the
  // name leads to by now. The window changes only once they have loaded (a text that does not
  // load is reported, and the project on screen stays).
  std::unique_ptr<TXMLDocument> saved = NewProjectDocument();
  if (!LoadProjectDocument(*saved, ProjectFileName, &text)) return true;
  ClearPropertyGrid();
  TTreeNodes* items = TreeView1->GetItems();
  if (items->GetCount() > 0) {
    DisposeElementInfos(items->GetFirstNode());
    items->Clear();
  }
  xmlProjectFile = std::move(saved);
  ClearPasswordMarks();
  StatusBar1->GetPanels()->GetItem(0)->SetText(ProjectFileName);
  AddToHistory();
  BuildElementTree();
  ApplyOptionsActivation();
  if (TTreeNode* first = items->GetFirstNode()) {
    TreeView1->SetSelected(first);
    first->Expand(false);
  }
  if (TreeCanFocus() && TreeView1->CanFocus()) SetActiveControl(TreeView1);
  ShowSelectedElement(TreeView1);
  return true;
}

void TForm2::WriteElement(TTreeNode* T, IXMLNode O) {
  for (; T; T = T->GetNextSibling()) {
    TInfo* info = NodeInfo(T);
    if (!info || info->Active != 1) continue;
    const IXMLNode P = info->Node;
    const IXMLNode parent = P ? P->GetParentNode() : nullptr;
    if (!P || !parent) {
      // A tree-only node: its children go where it stands.
      WriteElement(T->GetFirstChild(), O);
      continue;
    }

    // Back up to the element that holds P's namesake; never past the document element.
    const AnsiString parentName = LowerCase(parent->GetLocalName());
    while (LowerCase(O->GetLocalName()) != parentName && O->GetNodeType() == ntElement) {
      IXMLNode up = O->GetParentNode();
      if (!up || up->GetNodeType() != ntElement) break;
      O = up;
    }
    const IXMLNode E = O->AddChild(P->GetLocalName());
    O = E;

    const IXMLNode M = FindMasterElement(P);
    const bool mHasChildren = M && M->HasChildNodes();
    if (mHasChildren && HasAttributeValue(M, "category", "true") && HasAttributeValue(M, "ignoreCategory", "true")) {
      // The values live on tree-only category children in the tree but directly in the element.
      for (IXMLNode C = M->GetFirstChild(); C; C = C->GetNextSibling()) {
        if (C->GetNodeType() != ntElement || !HasAttributeValue(C, "category", "true") ||
            !HasAttributeValue(C, "treeonly", "true"))
          continue;
        const AnsiString title = FindAttribute(C, "title") ? FindAttribute(C, "title")->GetNodeValue() : AnsiString();
        for (TTreeNode* TC = T->GetFirstChild(); TC; TC = TC->GetNextSibling()) {
          const bool matches = (FindAttribute(C, "title") && title == TC->GetText()) ||
                               LowerCase(TC->GetText()) == LowerCase(C->GetLocalName());
          TInfo* tcInfo = NodeInfo(TC);
          if (!matches || !tcInfo || tcInfo->Active != 1) continue;
          for (IXMLNode CC = C->GetFirstChild(); CC; CC = CC->GetNextSibling()) {
            if (CC->GetNodeType() != ntElement || !HasAttributeValue(CC, "property", "true")) continue;
            const IXMLNode N = FindDescendantByName(P, CC->GetLocalName());
            if (CarriesValue(N)) FillValue(E->AddChild(CC->GetLocalName()), N);
          }
        }
      }
      continue;
    }

    if (mHasChildren) {
      for (IXMLNode CC = M->GetFirstChild(); CC; CC = CC->GetNextSibling()) {
        if (CC->GetNodeType() != ntElement || !HasAttributeValue(CC, "property", "true")) continue;
        const bool categoryFalse = !FindAttribute(CC, "category") || HasAttributeValue(CC, "category", "false");
        const IXMLNode N = categoryFalse ? FindNodeByPath(P, GetElementPath(M, CC)) : nullptr;
        if (categoryFalse && CarriesValue(N)) {
          const IXMLNode V = E->AddChild(CC->GetLocalName());
          // A typed password is always a password; only one read as a reference stays one.
          const bool password = LowerCase(CC->GetLocalName()) == "password" && !StoredRandomFile(N) &&
                                (PasswordWasEdited(N) || !IsRandomFileReference(N->GetText()));
          if (password) {
            const AnsiString s = TrimControls(N->GetText());
            // A typed password is always written enciphered: EncipherPassword raising stops the
            // save rather than letting the plain text into the file.
            V->SetText(!s.empty() && PasswordWasEdited(N) ? PasswordCodec::EncipherPassword(s) : s);
          } else {
            FillValue(V, N);
          }
        } else if (HasAttributeValue(CC, "attribute", "true")) {
          if (IXMLNode a = FindAttribute(P, CC->GetLocalName())) E->SetAttribute(CC->GetLocalName(), a->GetNodeValue());
        } else if (HasAttributeValue(CC, "nodevalue", "true") && CarriesValue(P)) {
          if (StoredRandomFile(P) || IsRandomFileReference(P->GetText())) {
            E->SetText("");
            FillValue(E, P);
          } else {
            E->SetText(P->GetText());
          }
        }
      }
      if (T->GetFirstChild()) WriteElement(T->GetFirstChild(), E);
      continue;
    }

    if (M && HasAttributeValue(M, "property", "true") && HasAttributeValue(M, "category", "true") &&
        LowerCase(M->GetLocalName()) == LowerCase(P->GetLocalName()) &&
        LowerCase(E->GetLocalName()) == LowerCase(P->GetLocalName()) && P->IsTextElement())
      E->SetText(P->GetText());
  }
}
