/*
 * Decides what a project tree allows by reading three things of a node: its caption, the Active
 * value of its record and the fields of its XML element. For connections, ConnectionNodes lists
 * the candidates, ClassifyConnection sorts them into pairs and singles, PairState tells how many
 * of a pair are active, and ConnectionFindings tests the fields. The status check, the activation
 * check, the valid-connection count and the schema rule share these steps but weigh missing data
 * differently, so a change to a shared helper reaches them all. ActivationVerdict sits on top and
 * combines the activation findings with the report and group rules.
 */
#include "editor/ProjectRules.h"

#include "platform/core/SysUtils.h"

namespace ProjectRules {

namespace {

// Lower-cased, so kind tests ignore case; a null node gives an empty caption, which lets callers
// pass the parent of a root node unchecked.
AnsiString Caption(const TTreeNode* Node) { return Node ? LowerCase(Node->GetText()) : AnsiString(); }
bool Contains(const AnsiString& S, const char* Part) { return S.find(Part) != AnsiString::npos; }

// OutputTypesFor, DefaultOutputType and ReportTypesOffered pick these by index, so the order is
// fixed. FeatureAvailable, ReportUsesSide and OutputFieldFindings spell the same names out as
// literals, which have to match.
const char* const ReportTypes[] = {"Detailed Comparison Report", "Structure Compare Results", "Structure Details",
                                   "Data Compare Results"};

// The four flags of a pair with both connections active: side and connection of each.
struct TPairFlags {
  bool Side1 = true, Conn1 = true, Side2 = true, Conn2 = true;
};

// MissingSideClears: the activation form clears a side flag on any invalid Side; the
// valid-connection count and the schema rule only on a wrong one. Without children a
// connection clears by its exact caption, or nothing when ChildlessClears is off.
TPairFlags PairFlags(const TForm2& Form, const TTreeNode* First, const TTreeNode* Second, bool MissingSideClears,
                     bool ChildlessClears) {
  // The flags start true and are only ever cleared. Both nodes need an element, since P is used
  // without a null test; a ccPair classification guarantees that.
  TPairFlags f;
  const TTreeNode* nodes[2] = {First, Second};
  for (int i = 0; i < 2; ++i) {
    bool& side = i == 0 ? f.Side1 : f.Side2;
    bool& conn = i == 0 ? f.Conn1 : f.Conn2;
    IXMLNode P = ElementOf(nodes[i]);
    if (!P->HasChildNodes()) {
      if (!ChildlessClears) continue;
      // The caption, not the position in the pair, picks the flags to clear; a childless node with
      // another caption clears none.
      if (nodes[i]->GetText() == "Connection1") f.Side1 = f.Conn1 = false;
      if (nodes[i]->GetText() == "Connection2") f.Side2 = f.Conn2 = false;
      continue;
    }
    for (TFindingKind k : ConnectionFindings(Form, P)) {
      // fkNoSide covers a missing Side as well as one that is neither "a" nor "b"; SideWrong is
      // true only when the field is there, which tells the two apart.
      if (k == fkNoSide && (MissingSideClears || SideWrong(Form, P))) side = false;
      if (k == fkNoDatabase || k == fkNoServer || k == fkNoConnection) conn = false;
    }
  }
  return f;
}

// Asks only for some text, not for a valid side: "x" counts as set.
bool BothSidesSet(const TForm2& Form, const IXMLNode& A, const IXMLNode& B) {
  return FieldSet(Form, A, "Side") && FieldSet(Form, B, "Side");
}

Byte NodeInfoActive(const TTreeNode* Node) {
  TInfo* info = TForm2::NodeInfo(Node);
  return info ? info->Active : 0;
}

// The pair state: 0 both inactive, 1 exactly one active, 2 both active.
int PairState(const TTreeNode* First, const TTreeNode* Second) {
  const Byte a = NodeInfoActive(First), b = NodeInfoActive(Second);
  if (a == 0 && b == 0) return 0;
  // State 1 needs one value of exactly 1 and the other 0, so callers can take the first node if
  // IsActive holds for it and the second otherwise.
  if ((a == 1 && b == 0) || (a == 0 && b == 1)) return 1;
  return 2;
}

}  // namespace

// ---- Element kinds ---------------------------------------------------------------------------

bool IsConnectionsGroup(const TTreeNode* Node) { return Node && Caption(Node) == "connections"; }
bool IsConnectionNode(const TTreeNode* Node) {
  // The parent test keeps the group itself out: "Connections" contains "connection" too, but
  // counts only if its own parent's caption does as well.
  return Node && Contains(Caption(Node), "connection") && Contains(Caption(Node->GetParent()), "connection");
}
bool IsStructureNode(const TTreeNode* Node) { return Node && Caption(Node) == "structure"; }
bool IsDataNode(const TTreeNode* Node) { return Node && Caption(Node) == "data"; }
bool IsReportsGroup(const TTreeNode* Node) { return Node && Caption(Node) == "reports"; }
bool IsReportNode(const TTreeNode* Node) {
  return Node && Contains(Caption(Node), "report") && Contains(Caption(Node->GetParent()), "report");
}
bool IsReportFeatureNode(const TTreeNode* Node) {
  if (!Node) return false;
  const AnsiString c = Caption(Node);
  // These captions mean a feature only beneath a report node; the same caption elsewhere in the
  // tree is not one.
  if (c != "status filters" && c != "detail filters" && c != "structure setup" && c != "data setup") return false;
  const TTreeNode* report = Node->GetParent();
  return report && IsReportNode(report) && Contains(Caption(report->GetParent()), "report");
}
bool IsEmailsGroup(const TTreeNode* Node) { return Node && Caption(Node) == "emails"; }
bool IsEmailNode(const TTreeNode* Node) {
  return Node && Contains(Caption(Node), "email") && Contains(Caption(Node->GetParent()), "email");
}

// ---- Field tests -----------------------------------------------------------------------------

bool FieldPresent(const TForm2& Form, const IXMLNode& E, const AnsiString& Field) {
  return Form.FindDescendantByName(E, Field) != nullptr;
}

// A value's text, as the grid shows it: a random-file reference that was never shown is held as
// a child element, and is set all the same.
AnsiString FieldText(const TForm2& Form, const IXMLNode& E, const AnsiString& Field) {
  IXMLNode f = Form.FindDescendantByName(E, Field);
  // A missing field and an empty one both read as empty text, so FieldSet is false for both; only
  // FieldPresent tells them apart.
  if (!f) return "";
  return f->IsTextElement() ? f->GetText() : TForm2::RandomFileReferenceText(f);
}

bool FieldSet(const TForm2& Form, const IXMLNode& E, const AnsiString& Field) {
  return !FieldText(Form, E, Field).empty();
}

bool SideValid(const TForm2& Form, const IXMLNode& E) {
  const AnsiString side = LowerCase(FieldText(Form, E, "Side"));
  return side == "a" || side == "b";
}

bool SideWrong(const TForm2& Form, const IXMLNode& E) { return FieldPresent(Form, E, "Side") && !SideValid(Form, E); }

bool SidesEqual(const TForm2& Form, const IXMLNode& E1, const IXMLNode& E2) {
  // Two missing sides are not equal, because both must hold text first. The comparison ignores
  // case, so "A" and "a" are the same side.
  return BothSidesSet(Form, E1, E2) && LowerCase(FieldText(Form, E1, "Side")) == LowerCase(FieldText(Form, E2, "Side"));
}

// ---- Connections -------------------------------------------------------------------------------

std::vector<TFindingKind> ConnectionFindings(const TForm2& Form, const IXMLNode& P) {
  // A null or childless element gives fkNotDefined alone; the field tests are not run on it.
  if (!P || !P->HasChildNodes()) return {fkNotDefined};
  std::vector<TFindingKind> out;
  if (!SideValid(Form, P)) out.push_back(fkNoSide);
  const bool connect = FieldSet(Form, P, "Connect"), offline = FieldSet(Form, P, "Offline");
  const bool server = FieldSet(Form, P, "ServerName"), database = FieldSet(Form, P, "Database");
  // Connect alone, Offline alone, or ServerName together with Database is enough. Otherwise
  // exactly one of the three kinds below is added, so there are at most two findings: Side "c"
  // with only ServerName set gives fkNoSide, then fkNoDatabase.
  if (connect || offline || (server && database)) return out;
  if (server)
    out.push_back(fkNoDatabase);
  else if (database)
    out.push_back(fkNoServer);
  else
    out.push_back(fkNoConnection);
  return out;
}

bool ConnectionValid(const TForm2& Form, const IXMLNode& P) { return ConnectionFindings(Form, P).empty(); }

IXMLNode ElementOf(const TTreeNode* Node) {
  // Null both for a node without a record and for a record without an element; TakesPart rests on
  // this.
  TInfo* info = TForm2::NodeInfo(Node);
  return info ? info->Node : nullptr;
}

bool TakesPart(const TTreeNode* Node) { return ElementOf(Node) != nullptr; }

bool IsActive(const TTreeNode* Node) {
  TInfo* info = TForm2::NodeInfo(Node);
  return info && info->Active == 1;
}

TConnectionClass ClassifyConnection(const TTreeNode* Node) {
  // Callers visit each connection node, so a pair must be reported by its first node only. Of two
  // siblings the first is ccPair; the second has no next sibling but a previous one and ends as
  // ccSkipped.
  if (!Node || !IsConnectionNode(Node) || !TakesPart(Node)) return ccSkipped;
  const TTreeNode* next = Node->GetNextSibling();
  // With three connections in a row the first and the second are each ccPair, so the middle one is
  // looked at in two pairs. If the next connection has no element, this node is skipped rather
  // than treated as single.
  if (next && Contains(Caption(next), "connection")) return TakesPart(next) ? ccPair : ccSkipped;
  // Single means no sibling at all: a lone connection beside a node of another kind is skipped.
  if (!next && !Node->GetPrevSibling()) return ccSingle;
  return ccSkipped;
}

std::vector<TTreeNode*> ConnectionNodes(const TTreeView* Tree) {
  std::vector<TTreeNode*> out;
  if (!Tree) return out;
  for (TTreeNode* n = const_cast<TTreeView*>(Tree)->GetItems()->GetFirstNode(); n; n = n->GetNext())
    if (IsConnectionNode(n) && TakesPart(n)) out.push_back(n);
  return out;
}

namespace {

void AddConnectionFindings(const TForm2& Form, const TTreeNode* Node, bool Pair, std::vector<TFinding>& Out) {
  for (TFindingKind k : ConnectionFindings(Form, ElementOf(Node))) Out.push_back({k, Node->GetText(), Pair});
}

}  // namespace

std::vector<TFinding> ConnectionCheck(const TForm2& Form, const TTreeView* Tree) {
  std::vector<TFinding> out;
  for (TTreeNode* n : ConnectionNodes(Tree)) {
    const TConnectionClass cls = ClassifyConnection(n);
    if (cls == ccPair) {
      TTreeNode* second = n->GetNextSibling();
      switch (PairState(n, second)) {
        case 0:
          out.push_back({fkNoActiveConnection, AnsiString(), true});
          break;
        case 1:
          // With one of the pair active, the inactive one is not tested, whatever its fields hold.
          AddConnectionFindings(Form, IsActive(n) ? n : second, true, out);
          break;
        default:
          AddConnectionFindings(Form, n, true, out);
          AddConnectionFindings(Form, second, true, out);
          // Comes after both connections' own findings and in addition to them; two complete
          // connections both on side "a" give fkSameSides alone.
          if (SidesEqual(Form, ElementOf(n), ElementOf(second))) out.push_back({fkSameSides, AnsiString(), true});
      }
    } else if (cls == ccSingle) {
      if (IsActive(n))
        AddConnectionFindings(Form, n, false, out);
      else
        out.push_back({fkNoActiveConnection, AnsiString(), false});
    }
  }
  return out;
}

std::vector<TFinding> ActivationFindings(const TForm2& Form, const TTreeView* Tree, const TTreeNode* Selected) {
  std::vector<TFinding> out;
  const bool data = IsDataNode(Selected);
  // An empty result means no objection, so it is also what a node of another kind gets, and what a
  // tree without connections yields.
  if (!data && !IsStructureNode(Selected)) return out;
  for (TTreeNode* n : ConnectionNodes(Tree)) {
    const TConnectionClass cls = ClassifyConnection(n);
    if (cls == ccPair) {
      TTreeNode* second = n->GetNextSibling();
      const int state = PairState(n, second);
      if (state == 0) {
        // A data comparison asks for two active connections of a pair, a structure comparison for
        // one, which is why the same state gives different findings.
        out.push_back({data ? fkTwoActiveNeeded : fkNoActiveConnection, AnsiString(), true});
      } else if (state == 1) {
        TTreeNode* active = IsActive(n) ? n : second;
        if (data)
          out.push_back({fkTwoActiveNeeded, AnsiString(), true});
        else if (ElementOf(active)->HasChildNodes())
          AddConnectionFindings(Form, active, true, out);
      } else {
        const IXMLNode A = ElementOf(n), B = ElementOf(second);
        // Once both Side fields hold text, equality is the only test and the connection fields are
        // not looked at. The flags below matter only when at least one Side is empty.
        if (BothSidesSet(Form, A, B)) {
          if (SidesEqual(Form, A, B)) out.push_back({fkSameSides, AnsiString(), true});
          continue;
        }
        const TPairFlags f = PairFlags(Form, n, second, true, true);
        if (Selected->GetText() == "Data") {
          if (!(f.Side1 && f.Conn1 && f.Side2 && f.Conn2)) out.push_back({fkBothProperlyDefined, AnsiString(), true});
        } else if (Selected->GetText() == "Structure") {
          // none1 and none2 mean that a connection lacks both its side and its connection fields.
          // If connection 1 has Connect but no Side, and connection 2 has neither, then Side1
          // differs from Conn1 and none2 holds, giving fkProperlyDefineConnection1. A complete
          // connection beside one that has nothing adds no finding.
          const bool none2 = !f.Side2 && !f.Conn2, none1 = !f.Side1 && !f.Conn1;
          if (none1 && none2)
            out.push_back({fkDefineConnection1And2, AnsiString(), true});
          else if ((f.Side1 != f.Conn1) && none2)
            out.push_back({fkProperlyDefineConnection1, AnsiString(), true});
          else if (none1 && (f.Side2 != f.Conn2))
            out.push_back({fkProperlyDefineConnection2, AnsiString(), true});
        }
      }
    } else if (cls == ccSingle) {
      if (!IsActive(n)) {
        out.push_back({data ? fkTwoActiveNeeded : fkNoActiveConnection, AnsiString(), false});
      } else if (ElementOf(n)->HasChildNodes()) {
        AddConnectionFindings(Form, n, false, out);
      } else if (data) {
        out.push_back({fkTwoProperlyDefinedNeeded, AnsiString(), false});
      } else {
        out.push_back({fkConnectionToBeProperlyDefined, n->GetText(), false});
      }
    }
  }
  return out;
}

namespace {

// One active connection counts unless its Side is wrong or it lacks its connection fields; an
// element without child nodes keeps its count.
Integer OneActiveCount(const TForm2& Form, const IXMLNode& P) {
  if (!P->HasChildNodes()) return 1;
  // A missing Side costs nothing here: an element with Connect and no Side counts 1, while Side
  // "c" makes it 0.
  if (SideWrong(Form, P)) return 0;
  for (TFindingKind k : ConnectionFindings(Form, P))
    if (k == fkNoDatabase || k == fkNoServer || k == fkNoConnection) return 0;
  return 1;
}

}  // namespace

Integer ValidConnectionCount(const TForm2& Form, const TTreeView* Tree) {
  // Each pair or single sets the count rather than adding to it, so the last one in tree order
  // decides and the result stays within 0 to 2, the values ReportTypesOffered tells apart.
  Integer count = 0;
  for (TTreeNode* n : ConnectionNodes(Tree)) {
    const TConnectionClass cls = ClassifyConnection(n);
    if (cls == ccPair) {
      TTreeNode* second = n->GetNextSibling();
      const int state = PairState(n, second);
      if (state == 0) {
        count = 0;
      } else if (state == 1) {
        count = OneActiveCount(Form, ElementOf(IsActive(n) ? n : second));
      } else {
        const IXMLNode A = ElementOf(n), B = ElementOf(second);
        if (BothSidesSet(Form, A, B)) {
          // With both sides set the connection fields do not matter: different sides count 2,
          // equal sides 0.
          count = SidesEqual(Form, A, B) ? 0 : 2;
        } else {
          // Neither a missing Side nor a childless element costs a connection its count here. Say
          // the first has Connect but no Side, and the second Side "a" with only ServerName: Conn2
          // is cleared, ok1 and ok2 differ, and the count is 1.
          const TPairFlags f = PairFlags(Form, n, second, false, false);
          const bool ok1 = f.Side1 && f.Conn1, ok2 = f.Side2 && f.Conn2;
          count = ok1 && ok2 ? 2 : (ok1 != ok2 ? 1 : 0);
        }
      }
    } else if (cls == ccSingle) {
      count = IsActive(n) ? OneActiveCount(Form, ElementOf(n)) : 0;
    }
  }
  return count;
}

// ---- Outputs -----------------------------------------------------------------------------------

bool AnyActiveComparison(const TTreeView* Tree, bool Structure) {
  if (!Tree) return false;
  for (TTreeNode* n = const_cast<TTreeView*>(Tree)->GetItems()->GetFirstNode(); n; n = n->GetNext())
    if ((Structure ? IsStructureNode(n) : IsDataNode(n)) && IsActive(n)) return true;
  return false;
}

bool OutputGroupNeedsChildren(const TTreeNode* Node) {
  // GetFirstChild is reached only for a non-null node, because both group tests are false on null.
  return (IsReportsGroup(Node) || IsEmailsGroup(Node)) && IsActive(Node) && !Node->GetFirstChild();
}

bool NoComparisonAmong(const TTreeNode* FirstSibling) {
  bool structureInactive = false;
  for (const TTreeNode* n = FirstSibling; n; n = n->GetNextSibling()) {
    if (!TForm2::NodeInfo(n)) continue;
    // The order of the siblings matters: an inactive data node counts only after an inactive
    // structure node has been seen. Nodes without a record are passed over.
    if (IsStructureNode(n) && !IsActive(n)) structureInactive = true;
    if (IsDataNode(n) && !IsActive(n) && structureInactive) return true;
  }
  return false;
}

bool IsFileOutputType(const AnsiString& OutputType) {
  // These are the types that make OutputFieldFindings ask for a Filename; "Printer" is not among
  // them, so printing needs none. Entries must be lower case, as they are compared with
  // lower-cased text.
  static const char* const FileTypes[] = {"html", "pdf", "excel", "rtf", "jpeg", "bmp", "csv", "xml", "word"};
  const AnsiString t = LowerCase(OutputType);
  for (const char* f : FileTypes)
    if (t == f) return true;
  return false;
}

std::vector<TFinding> OutputFieldFindings(const TForm2& Form, const TTreeNode* Node) {
  std::vector<TFinding> out;
  const IXMLNode P = ElementOf(Node);
  // Inactive nodes are not tested, so unfinished reports and e-mails give no findings until they
  // are switched on.
  if (!P || !IsActive(Node)) return out;
  const AnsiString caption = Node->GetText();
  if (IsReportNode(Node)) {
    if (!FieldSet(Form, P, "Name")) out.push_back({fkNoReportType, caption});
    const bool outputSet = FieldSet(Form, P, "OutputType");
    if (!outputSet) out.push_back({fkNoOutputType, caption});
    // A missing OutputType gives fkNoOutputType only; a Filename is asked for once a file type is
    // known.
    if (outputSet && IsFileOutputType(FieldText(Form, P, "OutputType")) && !FieldSet(Form, P, "Filename"))
      out.push_back({fkNoFilename, caption});
    IXMLNode name = Form.FindDescendantByName(P, "Name");
    // The Side is needed only by this one report type, the same one ReportUsesSide names; the
    // comparison is case-sensitive.
    if (!FieldSet(Form, P, "Side") && name && name->IsTextElement() && name->GetText() == "Structure Details")
      out.push_back({fkNoReportSide, caption});
  } else if (IsEmailNode(Node)) {
    if (!FieldSet(Form, P, "Host")) out.push_back({fkNoHost, caption});
    if (!FieldSet(Form, P, "Port")) out.push_back({fkNoPort, caption});
    if (!FieldSet(Form, P, "To")) out.push_back({fkNoRecipients, caption});
    if (!FieldSet(Form, P, "From")) out.push_back({fkNoSender, caption});
  }
  return out;
}

// ---- Report types ------------------------------------------------------------------------------

bool FeatureAvailable(const TForm2& Form, const TTreeNode* FeatureNode) {
  if (!FeatureNode) return false;
  IXMLNode name = Form.FindDescendantByName(ElementOf(FeatureNode->GetParent()), "Name");
  // Without a readable report type nothing is ruled out. The tests below name the types that lack
  // a feature, so an unknown type has every feature too.
  if (!name || !name->IsTextElement()) return true;
  const AnsiString type = name->GetText(), feature = Caption(FeatureNode);
  // Of the four known types, status filters remain for the two types not named here, detail
  // filters for "Structure Details" alone, and the two setup features for "Detailed Comparison
  // Report" alone.
  if (feature == "status filters") return type != "Structure Details" && type != "Data Compare Results";
  if (feature == "detail filters")
    return type != "Detailed Comparison Report" && type != "Structure Compare Results" &&
           type != "Data Compare Results";
  return type != "Structure Compare Results" && type != "Structure Details" && type != "Data Compare Results";
}

bool ReportUsesSide(const AnsiString& ReportType) { return ReportType == "Structure Details"; }

std::vector<AnsiString> OutputTypesFor(const AnsiString& ReportType) {
  if (ReportType == ReportTypes[0]) return {"HTML"};
  if (ReportType == ReportTypes[1] || ReportType == ReportTypes[2])
    return {"Printer", "HTML", "PDF", "Excel", "RTF", "JPEG", "BMP"};
  if (ReportType == ReportTypes[3]) return {"Printer", "CSV", "HTML", "XML", "Excel", "Word"};
  // An unknown or empty type has no output types, and DefaultOutputType then returns an empty
  // text.
  return {};
}

AnsiString DefaultOutputType(const AnsiString& ReportType) {
  if (ReportType == ReportTypes[0]) return "HTML";
  // For a known type the default is the first entry of its OutputTypesFor list, here "Printer"; a
  // list that no longer offers it needs a new default as well.
  return OutputTypesFor(ReportType).empty() ? AnsiString() : AnsiString("Printer");
}

std::vector<AnsiString> ReportTypesOffered(Integer ValidConnections, bool StructureActive, bool DataActive) {
  // Two valid connections open the types of whichever comparisons are active; with data alone that
  // is "Data Compare Results", then "Structure Details". One valid connection leaves only
  // "Structure Details", and only while structure is active.
  if (ValidConnections == 2) {
    if (StructureActive && DataActive) return {ReportTypes[0], ReportTypes[1], ReportTypes[2], ReportTypes[3]};
    if (StructureActive) return {ReportTypes[1], ReportTypes[2]};
    if (DataActive) return {ReportTypes[3], ReportTypes[2]};
    return {};
  }
  if (ValidConnections == 1 && StructureActive) return {ReportTypes[2]};
  return {};
}

// ---- Connection fields and schema sides ------------------------------------------------------------

AnsiString LockedConnectionFields(const TForm2& Form, const IXMLNode& E) {
  // Connect, the server fields and Offline are three alternative ways to connect, and the first
  // one found set locks the rows of the others. If Connect and Offline are both set, Connect wins
  // and stays editable; User alone already locks Connect and Offline.
  if (FieldSet(Form, E, "Connect")) return "ServerName,User,Password,Database,Offline";
  if (FieldSet(Form, E, "ServerName") || FieldSet(Form, E, "User") || FieldSet(Form, E, "Password") ||
      FieldSet(Form, E, "Database"))
    return "Connect,Offline";
  if (FieldSet(Form, E, "Offline")) return "Connect,ServerName,User,Password,Database";
  return AnsiString();
}

TSchemaSideDecision SchemaSideDecision(const TForm2& Form, const TTreeNode* ConnectionNode) {
  TSchemaSideDecision d;
  const TConnectionClass cls = ClassifyConnection(ConnectionNode);
  if (cls == ccPair) {
    const TTreeNode* second = ConnectionNode->GetNextSibling();
    if (PairState(ConnectionNode, second) == 1) {
      IXMLNode active = ElementOf(IsActive(ConnectionNode) ? ConnectionNode : second);
      // An active connection without child nodes decides nothing, so d keeps its default
      // ssNothing.
      if (active->HasChildNodes()) d = {ssByConnection, active};
      return d;
    }
    // Reached with both connections active and with neither. A missing Side is tolerated here, but
    // a childless "Connection1" or "Connection2" loses its flags.
    const TPairFlags f = PairFlags(Form, ConnectionNode, second, false, true);
    const bool ok1 = f.Side1 && f.Conn1, ok2 = f.Side2 && f.Conn2;
    // With both usable, both schema sides are in use and nothing is locked; with only one usable,
    // that one decides.
    if (ok1 && ok2) return d;
    if (ok1) return {ssByConnection, ElementOf(ConnectionNode)};
    if (ok2) return {ssByConnection, ElementOf(second)};
    return {ssOtherRowsOnly, nullptr};
  }
  if (cls == ccSingle && IsActive(ConnectionNode) && ElementOf(ConnectionNode)->HasChildNodes())
    d = {ssByConnection, ElementOf(ConnectionNode)};
  return d;
}

bool SchemaRowLocked(const TForm2& Form, const TSchemaSideDecision& Decision, const AnsiString& RowName) {
  const AnsiString row = LowerCase(RowName);
  const bool schemaRow = row == "schemaa" || row == "schemab";
  if (Decision.Action == ssNothing) return false;
  if (Decision.Action == ssOtherRowsOnly) return !schemaRow;
  // From here on the action is ssByConnection, which leaves only schema rows open.
  if (!schemaRow) return true;
  const AnsiString side = LowerCase(FieldText(Form, Decision.Connection, "Side"));
  // The row of the opposite side is locked: side "b" locks SchemaA and side "a" locks SchemaB. A
  // connection without a Side locks neither.
  return row == "schemaa" ? side == "b" : side == "a";
}

// ---- Activation ------------------------------------------------------------------------------------

TActivationVerdict ActivationVerdict(const TForm2& Form, const TTreeView* Tree, const TTreeNode* Node,
                                     bool NewActive, std::vector<TFinding>* Findings) {
  if (!Node) return avAllowed;
  const TTreeNode* parent = Node->GetParent();
  // The root may be switched on but not off. This is the only place NewActive counts; the tests
  // below are the same for both directions.
  if (!parent) return NewActive ? avAllowed : avRootStaysActive;
  if (!IsActive(parent)) return avParentInactive;
  // Of a report's children only the feature nodes can be switched, and only if the report's type
  // has that feature; other children are fixed.
  if (IsReportFeatureNode(Node)) {
    if (!FeatureAvailable(Form, Node)) return avFeatureUnavailable;
  } else if (IsReportNode(parent)) {
    return avReportChildFixed;
  }
  if (IsStructureNode(Node) || IsDataNode(Node)) {
    std::vector<TFinding> found = ActivationFindings(Form, Tree, Node);
    if (!found.empty()) {
      // Findings is optional and is written only with avComparisonRefused; with any other verdict
      // the caller's vector keeps its old content.
      if (Findings) *Findings = std::move(found);
      return avComparisonRefused;
    }
  }
  // Reports and e-mails need something to report on: one active structure or data node anywhere in
  // the tree is enough.
  if ((IsReportsGroup(Node) || IsEmailsGroup(Node)) && !AnyActiveComparison(Tree, true) &&
      !AnyActiveComparison(Tree, false))
    return avNeedsComparison;
  return avAllowed;
}

}  // namespace ProjectRules
