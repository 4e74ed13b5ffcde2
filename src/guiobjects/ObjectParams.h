#pragma once
// The readers of the class parameters that every control object shares.
//
// A parameter is looked up by its exact name and only its first entry counts
// ("AddVal" excepted: every entry is read). A parameter whose text holds no
// number is not applied as a null value: it is left out with one log line
// naming the element and the parameter, so a typo cannot set a range end to
// -2^31 or an element index far outside the data.

#include "guiobjects/CInit.h"
#include "guiobjects/CObjectBase.h"

#include <string>

// "SetMax", "SetMin" (maximum first), "SetIncDec", "IsFactor", "Readonly",
// "readonly", "elem", then SetLabel with the element's name. True.
template <class T> bool ReadObjectBaseParams(const CInit& record, CObjectBase<T>& object);
// Every "AddVal" text as pairs value "/" label "/"; a pair without its
// closing "/" is dropped. True.
template <class T> bool ReadAddValParams(const CInit& record, CObjectBase<T>& object);

// "control '<name>' (id <id>, sid <sid>)", for log lines about one element.
std::string DescribeElement(const CInit& record);
// Logs that a parameter of the element was left out, and why.
void LogParamIgnored(const CInit& record, const std::string& param, const std::string& why);
// The first value of the parameter as a decimal integer; empty (and logged)
// when the text holds no number or one beyond 32 bits; empty without log when
// the parameter is absent.
std::optional<int> ReadIntParam(const CInit& record, const std::string& name);
// The same for a value of type T.
template <class T> std::optional<T> ReadValueParam(const CInit& record, const std::string& name);
