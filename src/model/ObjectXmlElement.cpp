#include "model/ObjectXmlElement.h"

template int ObjectT<char>::ReadXml(const pugi::xml_node&, ObjectXmlReader&);
template int ObjectT<int>::ReadXml(const pugi::xml_node&, ObjectXmlReader&);
template int ObjectT<float>::ReadXml(const pugi::xml_node&, ObjectXmlReader&);
