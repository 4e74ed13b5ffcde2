#pragma once
// Small pieces the filter-diagram objects share, through their common base
// CBandDiagramObjT or (the FIR viewer) without it: the pull of every subscribed
// data object into the receiver of its exact element type, the colour pair
// of a band, the reading of "Band" numbers, and the band parameters' limits,
// values and writes.

#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/DispatchFlags.h"

#include <QColor>

class BandDiagram;
class CDiagram;
class ObjectList;

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CInit;

// Integer, float and byte-string data objects in three passes, in that order,
// each subscription looked up in its own device's list (a copy taken under the
// dispatcher's lock, so a transport thread storing meanwhile cannot tear it).
void PullDiagramValues(CDispatchObject0& owner, CDispatchObject<int>& ints, CDispatchObject<float>& floats,
                       CDispatchObject<char>& chars);

// The band's colour (hue (b mod 10) * 36 degrees, full saturation and value)
// and its half-intensity partner.
void BandColours(int band, QColor& colour, QColor& second);

// A "Band" text as a decimal integer (leading blanks and a sign allowed,
// reading stops at the first non-digit); empty without digits.
std::optional<int> ScanBandNumber(const std::string& text);

// The parameter a moved band handle stands for, as an object offset from the
// band's own id and the integer the device takes: the frequency (code 2, +1)
// in whole Hz, the gain (code 3, +2) in tenths of a dB, the Q (code 4, +3) in
// thousandths, each cut toward zero. False for any other code.
bool BandHandleValue(BandDiagram& diagram, int band, int code, int& sid, int& value);

// A new title on the diagram, drawn again at once (the cached picture holds
// the old one).
void SetDiagramTitle(CDiagram& diagram, const std::string& text);

// Band b's four parameter sub-ids (4b + 10 .. 4b + 13 of the element's id)
// subscribed for the device of the owner's first subscription. The first of
// them, or -1 without a subscription or when shown holds the band already.
int SubscribeFilterBand(CDispatchObject0& owner, uint16_t id, const std::vector<int>& shown, int band);

// A band handle the user moved, written as the parameter it stands for
// (BandHandleValue) to the device of the owner's first subscription: with the
// drag flag while the button is held, without it at release. Nothing for a
// band the owner does not show.
void WriteBandHandle(CDispatchObject0& owner, BandDiagram& diagram, const std::vector<int>& shown, int id, int code,
                     uint32_t button);

// The handle limits of a band diagram. Every limit re-applies the bands'
// types, so their handles move inside it; only the last one recomputes the
// curves.
void SetBandLimits(BandDiagram& diagram, float flo, float fhi, float glo, float ghi, float qlo, float qhi);

// A limit pair taken from a data object's range a .. b: the first one
// (first still set, then cleared) replaces the start values, every further
// one widens them.
void WidenRange(bool& first, float& lo, float& hi, float a, float b);

// The handle limits (frequency in Hz, gain in dB, Q) that the integer data
// objects of the shown bands allow, each band's parameters at its sub-id + 1
// .. + 3 of element id, scaled from whole Hz, tenths and thousandths. The
// first such object of a parameter replaces the start value in lo/hi, every
// further one widens it; a band whose own object is missing counts not.
void BandRangesFromList(const ObjectList& list, uint16_t id, const std::vector<int>& bands, float lo[3],
                        float hi[3]);

// A band parameter the device sent, applied without notification: sub-id
// 4b + 10 is band b's type (captioned b + 1), + 11 its frequency in Hz, + 12
// its gain in tenths of a dB, + 13 its Q in thousandths. False for a sub-id
// below the bands.
bool ApplyBandValue(BandDiagram& diagram, int sid, int value);

// The diagram's title as an object's text: kept in keep, so the pointer
// stays valid until the next call.
const char* DiagramTitleText(const CDiagram& diagram, std::string& keep);

// The element parameters every band diagram object reads alike when it is
// set up: each "Band" from 0 to maxBand shown through addBand, "Readonly"
// applied through setReadOnly, and on an element less than 100 high the y
// axis (with xToo also the x axis) labelled in steps of lowStep, so that its
// labels do not run into each other.
void ApplyBandDiagramParams(const CInit& init, CDiagram& diagram, int maxBand, float lowStep, bool xToo,
                            const std::function<bool(int)>& addBand, const std::function<void(bool)>& setReadOnly);
