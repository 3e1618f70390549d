// The check before a save: every reason the project cannot run, one CR LF and message each.
#include "editor/ProjectRules.h"
#include "editor/Unit2.h"
#include "platform/core/SysUtils.h"

using namespace ProjectRules;

namespace {

const char* const Break = "\r\n";

// Pair selects the wording that names the connection, needed when two could be meant. A kind
// without a case gives an empty text, which AddLine would still append as a bare line break, so a
// new kind from ConnectionFindings needs its case here.
AnsiString ConnectionLine(TFindingKind Kind, const AnsiString& Caption, bool Pair) {
  switch (Kind) {
    case fkNotDefined:
      return Caption + " needs to be defined!";
    case fkNoSide:
      return Pair ? "Please specify a side (A or B) for " + Caption + "!"
                  : AnsiString("Please specify a connection side (A or B)!");
    case fkNoConnection:
      return Pair ? "Please define " + Caption +
                        " (Connect, Offline or a manual connection with Server and Database plus User and Password if "
                        "needed)!"
                  : AnsiString(
                        "Please define a connection (Connect, Offline or a manual connection with Server and Database "
                        "plus User and Password if needed)!");
    case fkNoServer:
      return Pair ? "Please define a Server for " + Caption + "!"
                  : AnsiString("Please define a Server for the database connection!");
    case fkNoDatabase:
      return Pair ? "Please define a Database for " + Caption + "!"
                  : AnsiString("Please define a Database within the manual connection!");
    default:
      return AnsiString();
  }
}

// Serves reports and e-mails alike, with the caption telling which one is meant. As in
// ConnectionLine, each kind that OutputFieldFindings can return needs a case, or the message is an
// empty line.
AnsiString OutputFieldLine(const TFinding& F) {
  switch (F.Kind) {
    case fkNoReportType:
      return "You need to specify a Report Type for " + F.Caption + "!";
    case fkNoOutputType:
      return "You need to specify an Output Type for " + F.Caption + "!";
    case fkNoFilename:
      return "You need to specify a Filename for " + F.Caption + "!";
    case fkNoReportSide:
      return "You need to specify a Side for " + F.Caption + "!";
    case fkNoHost:
      return "You need to specify a Host for " + F.Caption + "!";
    case fkNoPort:
      return "You need to specify a Port for " + F.Caption + "!";
    case fkNoRecipients:
      return "You need to specify one or more recipients for " + F.Caption + "!";
    case fkNoSender:
      return "You need to specify a sender for " + F.Caption + "!";
    default:
      return AnsiString();
  }
}

// The break goes in front of the line, so a text that was empty before starts with CR LF. A text
// left unchanged means that nothing was found.
void AddLine(AnsiString& Text, const AnsiString& Line) { Text += Break + Line; }

void TestConnection(const TForm2& Form, const TTreeNode* Node, bool Pair, AnsiString& Text) {
  for (TFindingKind k : ConnectionFindings(Form, ElementOf(Node))) AddLine(Text, ConnectionLine(k, Node->GetText(), Pair));
}

}  // namespace

// Works on a copy: the caller's Text stays as it is and becomes the beginning of the result, with
// new messages after it.
AnsiString TForm2::ValidateProject(TTreeNode* Node, const AnsiString& Text) const {
  AnsiString text = Text;
  ValidateProjectInto(Node, text);
  return text;
}

// Every level appends to the one text: a copy per level would grow with the square of the reports.
void TForm2::ValidateProjectInto(TTreeNode* Node, AnsiString& text) const {
  // Both flags belong to one run of siblings. Each recursive call starts with fresh ones, so
  // Structure and Data are only seen together when they are on the same level.
  bool structureInactive = false, dataInactive = false;
  // Checks Node and the siblings after it, not those before it. A null Node adds nothing.
  for (TTreeNode* n = Node; n; n = n->GetNextSibling()) {
    TInfo* info = NodeInfo(n);
    if (info) {
      const AnsiString caption = n->GetText(), lower = LowerCase(caption);
      const bool active = info->Active == 1;

      switch (ClassifyConnection(n)) {
        case ccPair: {
          // The second connection is taken to be the next sibling, and its info is read without a
          // test. ClassifyConnection may therefore answer ccPair only where that sibling exists
          // and has an info.
          TTreeNode* second = n->GetNextSibling();
          const Byte f1 = info->Active, f2 = NodeInfo(second)->Active;
          if (f1 == 0 && f2 == 0) {
            AddLine(text, "You need to define at least 1 active Connection!");
          } else if ((f1 == 1 && f2 == 0) || (f1 == 0 && f2 == 1)) {
            // Exactly one is active, so only that one is tested: 1 and 0 test n, 0 and 1 test
            // second. The deactivated one may stay incomplete.
            TestConnection(*this, f1 == 1 ? n : second, true, text);
          } else {
            TestConnection(*this, n, true, text);
            TestConnection(*this, second, true, text);
            // Sides are compared only when both connections are in use, since a single active one
            // has nothing to clash with.
            if (SidesEqual(*this, info->Node, NodeInfo(second)->Node))
              AddLine(text,
                      "The 2 connections must have different sides (one is A and one is B). To analyse one database "
                      "only delete or deactivate one connection!");
          }
          break;
        }
        case ccSingle:
          if (active)
            TestConnection(*this, n, false, text);
          else
            AddLine(text, "You need to define at least one active Connection!");
          break;
        case ccSkipped:
          break;
      }

      // A missing or empty DIR passes without a message. Only a directory that is named and not
      // found is reported, and only for an active element.
      if (active && info->Node && LowerCase(info->Node->GetLocalName()) == "cfgrandomfile") {
        IXMLNode dir = FindAttribute(info->Node, "DIR");
        if (dir && !dir->GetNodeValue().empty() && !DirectoryExists(dir->GetNodeValue()))
          AddLine(text, "The Directory specified for the random file configuration of " + caption + " does not exist!");
      }

      if (lower == "structure" && !active) structureInactive = true;
      if (lower == "data" && !active) {
        dataInactive = true;
        // Reported on reaching Data, so one message covers both. Structure has to come before Data
        // among the siblings for its flag to be set by then; if just one of them is inactive,
        // nothing is added.
        if (structureInactive && dataInactive) AddLine(text, "Structure and/or Data need to be defined and active!");
      }
      // An active Reports element without children would produce nothing. A deactivated one may be
      // empty.
      if (lower == "reports" && active && !n->GetFirstChild())
        AddLine(text, "One or more Reports need to be defined or the Reports element has to be deactivated!");
      if (IsReportNode(n))
        for (const TFinding& f : OutputFieldFindings(*this, n)) AddLine(text, OutputFieldLine(f));
      if (lower == "emails" && active && !n->GetFirstChild())
        AddLine(text, "One or more Emails need to be defined or the Emails element has to be deactivated!");
      if (IsEmailNode(n))
        for (const TFinding& f : OutputFieldFindings(*this, n)) AddLine(text, OutputFieldLine(f));
    }
    // Children come after their parent's own messages, so the text follows the tree from top to
    // bottom. The descent does not depend on Active or on the node having an info.
    if (n->GetFirstChild()) ValidateProjectInto(n->GetFirstChild(), text);
  }
}
