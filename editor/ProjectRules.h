// The knowledge of when a project can run: element kinds by caption, field tests, and the rule
// sets the status check, the save, the Active check box, the grid state, the choice lists and the
// value write-back apply, each in its own way. Nothing here keeps state or changes anything.
#pragma once

#include <vector>

#include "editor/Unit2.h"

namespace ProjectRules {

// ---- Element kinds by caption ---------------------------------------------------------------
bool IsConnectionsGroup(const TTreeNode* Node);
bool IsConnectionNode(const TTreeNode* Node);
bool IsStructureNode(const TTreeNode* Node);
bool IsDataNode(const TTreeNode* Node);
bool IsReportsGroup(const TTreeNode* Node);
bool IsReportNode(const TTreeNode* Node);
bool IsReportFeatureNode(const TTreeNode* Node);
bool IsEmailsGroup(const TTreeNode* Node);
bool IsEmailNode(const TTreeNode* Node);

// ---- Field tests on an element, through FindDescendantByName ----------------------------------
bool FieldPresent(const TForm2& Form, const IXMLNode& E, const AnsiString& Field);
bool FieldSet(const TForm2& Form, const IXMLNode& E, const AnsiString& Field);
AnsiString FieldText(const TForm2& Form, const IXMLNode& E, const AnsiString& Field);  // empty unless set
bool SideValid(const TForm2& Form, const IXMLNode& E);
bool SideWrong(const TForm2& Form, const IXMLNode& E);
bool SidesEqual(const TForm2& Form, const IXMLNode& E1, const IXMLNode& E2);

// ---- Findings ---------------------------------------------------------------------------------
enum TFindingKind {
  fkNotDefined, fkNoSide, fkNoDatabase, fkNoServer, fkNoConnection,  // one connection
  fkNoActiveConnection, fkSameSides,                                 // ConnectionCheck
  fkTwoActiveNeeded, fkConnectionToBeProperlyDefined, fkTwoProperlyDefinedNeeded,
  fkBothProperlyDefined, fkDefineConnection1And2, fkProperlyDefineConnection1,
  fkProperlyDefineConnection2,                                       // activation form
  fkNoComparison, fkNoReports, fkNoEmails,                           // OutputCheck
  fkNoReportType, fkNoOutputType, fkNoFilename, fkNoReportSide,      // OutputFieldCheck
  fkNoHost, fkNoPort, fkNoRecipients, fkNoSender
};

struct TFinding {
  TFindingKind Kind;
  AnsiString Caption;  // the node the finding is about (empty where none applies)
  bool Pair = false;   // a connection of a pair (pair wording) rather than a single one
  bool operator==(const TFinding& O) const { return Kind == O.Kind && Caption == O.Caption && Pair == O.Pair; }
};

// The findings on one connection element, in test order.
std::vector<TFindingKind> ConnectionFindings(const TForm2& Form, const IXMLNode& P);
bool ConnectionValid(const TForm2& Form, const IXMLNode& P);

enum TConnectionClass { ccPair, ccSingle, ccSkipped };
// A connection node takes part only with a record that has a project element (its partner too).
TConnectionClass ClassifyConnection(const TTreeNode* Node);
bool TakesPart(const TTreeNode* Node);
bool IsActive(const TTreeNode* Node);
IXMLNode ElementOf(const TTreeNode* Node);
// Every connection node of the tree that takes part, in tree order.
std::vector<TTreeNode*> ConnectionNodes(const TTreeView* Tree);

// ConnectionCheck: findings of every pair and single connection, in tree order.
std::vector<TFinding> ConnectionCheck(const TForm2& Form, const TTreeView* Tree);

// ComparisonCheck, activation form, for a selected structure or data node.
std::vector<TFinding> ActivationFindings(const TForm2& Form, const TTreeView* Tree, const TTreeNode* Selected);
// ComparisonCheck by counting valid connections (the report type list).
Integer ValidConnectionCount(const TForm2& Form, const TTreeView* Tree);

// OutputCheck
bool AnyActiveComparison(const TTreeView* Tree, bool Structure);  // some structure (or data) node active
bool OutputGroupNeedsChildren(const TTreeNode* Node);              // active reports/e-mails group without children
// Structure inactive and a later sibling data node inactive too, under Parent's children.
bool NoComparisonAmong(const TTreeNode* FirstSibling);
bool IsFileOutputType(const AnsiString& OutputType);

// OutputFieldCheck: the field failures of an active report or e-mail node with an element.
std::vector<TFinding> OutputFieldFindings(const TForm2& Form, const TTreeNode* Node);

// ReportTypeCheck
bool FeatureAvailable(const TForm2& Form, const TTreeNode* FeatureNode);
bool ReportUsesSide(const AnsiString& ReportType);
std::vector<AnsiString> OutputTypesFor(const AnsiString& ReportType);
AnsiString DefaultOutputType(const AnsiString& ReportType);
std::vector<AnsiString> ReportTypesOffered(Integer ValidConnections, bool StructureActive, bool DataActive);

// ConnectionFieldRules: the comma-separated rows to lock for the connection fields of E.
AnsiString LockedConnectionFields(const TForm2& Form, const IXMLNode& E);

// SchemaSideRule, for one classified connection node.
enum TSchemaSideAction { ssNothing, ssByConnection, ssOtherRowsOnly };
struct TSchemaSideDecision {
  TSchemaSideAction Action = ssNothing;
  IXMLNode Connection;  // the deciding connection's element
};
TSchemaSideDecision SchemaSideDecision(const TForm2& Form, const TTreeNode* ConnectionNode);
// Whether a row named RowName is locked by the decision.
bool SchemaRowLocked(const TForm2& Form, const TSchemaSideDecision& Decision, const AnsiString& RowName);

// ActivationRules
enum TActivationVerdict {
  avAllowed, avRootStaysActive, avParentInactive, avFeatureUnavailable, avReportChildFixed,
  avComparisonRefused, avNeedsComparison
};
TActivationVerdict ActivationVerdict(const TForm2& Form, const TTreeView* Tree, const TTreeNode* Node,
                                     bool NewActive, std::vector<TFinding>* Findings = nullptr);

}  // namespace ProjectRules
