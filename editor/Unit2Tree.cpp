// The decisions of the element-tree builder that do not depend on the tree view itself.
#include "editor/Unit2.h"

#include <algorithm>
#include <limits>

#include "platform/core/SysUtils.h"

bool TForm2::HasAttributeValue(const IXMLNode& Element, const AnsiString& Name, const AnsiString& Value) const {
  IXMLNode attr = FindAttribute(Element, Name);
  return attr && attr->GetNodeValue() == Value;
}

AnsiString TForm2::ElementCaption(const IXMLNode& MasterNode) const {
  if (IXMLNode title = FindAttribute(MasterNode, "title")) return title->GetNodeValue();
  return MasterNode ? MasterNode->GetLocalName() : AnsiString();
}

AnsiString TForm2::NumberedCaption(const AnsiString& Caption, Integer Number) { return Caption + IntToStr(Number); }

bool TForm2::IsMandatoryElement(const IXMLNode& MasterNode) const {
  return HasAttributeValue(MasterNode, "category", "true") &&
         (HasAttributeValue(MasterNode, "mandatory", "required") || HasAttributeValue(MasterNode, "mandatory", "should"));
}

bool TForm2::CreatesProjectElement(const IXMLNode& MasterNode) const {
  IXMLNode treeOnly = FindAttribute(MasterNode, "treeonly");
  return !treeOnly || treeOnly->GetNodeValue() == "false";
}

Integer TForm2::MandatoryNodeCount(const IXMLNode& MasterNode) const {
  if (!HasAttributeValue(MasterNode, "multiple", "true")) return 1;
  IXMLNode def = FindAttribute(MasterNode, "default");
  if (!def) return 1;
  // A count the master file garbles must not stop the whole tree from being built.
  Integer n = 0;
  if (!TryStrToInt(def->GetNodeValue(), n)) return 1;
  return n < 1 ? 0 : n;
}

std::optional<Integer> TForm2::ReadCountBound(const IXMLNode& MasterNode, const AnsiString& Name) const {
  IXMLNode attr = FindAttribute(MasterNode, Name);
  Integer n = 0;
  if (!attr || !TryStrToInt(attr->GetNodeValue(), n)) return std::nullopt;
  return n;
}

AnsiString TForm2::MasterCountFault(const IXMLNode& MasterDocument) const {
  if (!MasterDocument) return AnsiString();
  // Every element, in document order, without recursion: a deep file is no deep stack. Each
  // comes with how many times its parent is made, so that the elements made in all are counted
  // as the walk goes (held below the bound, so the product never overflows).
  int64_t made = 0;
  std::vector<std::pair<TXMLNode*, int64_t>> pending{{MasterDocument.get(), 1}};
  while (!pending.empty()) {
    const auto [n, parentTimes] = pending.back();
    pending.pop_back();
    int64_t times = parentTimes;
    if (n->GetNodeType() == ntElement) {
      const IXMLNode M = n->shared_from_this();
      if (HasAttributeValue(M, "multiple", "true")) {
        if (const std::optional<Integer> count = ReadCountBound(M, "default")) {
          const IXMLNode parent = M->GetParentNode();
          // Without a max of its container, any count is within it.
          const Integer max = parent ? ReadCountBound(parent, "max").value_or(std::numeric_limits<Integer>::max())
                                     : std::numeric_limits<Integer>::max();
          const AnsiString asks =
              "<" + M->GetLocalName() + "> asks for " + IntToStr(*count) + " occurrences, more than the ";
          if (*count > max) return asks + IntToStr(max) + " <" + parent->GetLocalName() + "> allows";
          if (*count > MaxDefaultCount) return asks + IntToStr(MaxDefaultCount) + " a tree is given";
        }
      }
      if (IsMandatoryElement(M)) {
        times = parentTimes * MandatoryNodeCount(M);
        made += times;
        if (made > MaxMadeElements)
          return "<" + M->GetLocalName() + "> brings the elements the tree would make to more than the " +
                 IntToStr(static_cast<Integer>(MaxMadeElements)) + " a tree is given";
      }
    }
    const size_t children = pending.size();
    for (TXMLNode* c = n->FirstChildNode(); c; c = c->NextSiblingNode())
      if (c->GetNodeType() == ntElement) pending.emplace_back(c, times);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(children), pending.end());
  }
  return AnsiString();
}

std::vector<IXMLNode> TForm2::ElementOccurrences(const IXMLNode& First) const {
  std::vector<IXMLNode> run;
  if (!First) return run;
  // A run may be many thousands long: no handle or name is copied for a sibling that is not in it,
  // and the list is sized once (counted first), not grown by doubling.
  const std::string_view name = First->LocalNameView();
  auto inRun = [&](TXMLNode* n) { return n->GetNodeType() == ntElement && SameText(n->LocalNameView(), name); };
  size_t count = 1;
  for (TXMLNode* n = First->NextSiblingNode(); n; n = n->NextSiblingNode()) count += inRun(n);
  run.reserve(count);
  run.push_back(First);
  for (TXMLNode* n = First->NextSiblingNode(); n; n = n->NextSiblingNode())
    if (inRun(n)) run.push_back(n->shared_from_this());
  return run;
}

IXMLNode TForm2::ResolveOccurrence(const IXMLNode& E, const IXMLNode& ParentElement, const IXMLNode& M,
                                   Byte& InProject) const {
  if (!E || !ParentElement) return E;
  IXMLNode parent = E->GetParentNode();
  if (!parent || parent == ParentElement || !SameText(parent->GetLocalName(), ParentElement->GetLocalName()))
    return E;
  // Its own child: one of that name nested deeper (in an element the master does not place
  // there) is no occurrence of it, and taking it would leave the real one without a node.
  if (IXMLNode own = FindChildByName(ParentElement, E->GetLocalName())) return own;
  if (HasAttributeValue(M, "mandatory", "required")) {
    InProject = 0;
    return AddProjectChild(ParentElement, E->GetLocalName());
  }
  return E;
}

bool TForm2::SameElementPath(const AnsiString& A, const AnsiString& B) { return SameText(A, B); }

Byte TForm2::DerivedActive(bool IsRoot, const AnsiString& Caption, const AnsiString& ParentCaption, Byte InProject) {
  if (IsRoot) return 1;
  if (LowerCase(Caption) == "options" || LowerCase(ParentCaption) == "options") return 1;
  return InProject;
}
