#pragma once
// Inside the object-list readers: the one-pass reader of the writers' own
// plain form. Each read either takes the whole text exactly as the document
// reader would, or answers false having read only what the caller can undo
// (the caller then reads the text with the document reader).

#include "model/ObjectXml.h"

#include <string_view>

// A single-list document: every `objectlist` into `list`.
bool ReadObjectListInOnePass(ObjectList& list, std::string_view text, uint32_t mask, bool create, int lengthUnit,
                             ObjectXmlParse& parse);
// A multi-list document into `staged`, each list started from templ.
bool ReadObjectListFileInOnePass(DeviceObjectMap& staged, const ObjectList* templ, std::string_view text, uint32_t mask,
                                 bool create, int lengthUnit, ObjectXmlParse& parse);
