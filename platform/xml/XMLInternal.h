// Helpers shared by the parts of the XML layer; not for use outside platform/xml.
#pragma once

#include <string>

// The value of a pseudo-attribute ("version", "encoding", "standalone") of an XML declaration's
// data, or the empty text.
std::string XMLDeclarationPart(const std::string& Data, const std::string& Name);
