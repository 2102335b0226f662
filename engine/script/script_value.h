#pragma once

#include "engine/base/kestrune_string.h"
#include "engine/base/object_handles.h"
#include "engine/script/script_format.h"

#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

// The truncating float-to-integer conversion of the original run-time: values
// outside the int32 range and NaN give the integer indefinite, INT32_MIN.
inline std::int32_t TruncateScriptFloat(float value)
{
#if defined(__x86_64__)
    // The processor's own truncation gives the integer indefinite for them.
    return _mm_cvtt_ss2si(_mm_set_ss(value));
#else
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
#endif
}

// The value of the script machine. The string view is kept lazily: a value
// set from a number remembers that number and spells it only when the text is
// read, so arithmetic never formats text it does not need. What a reader sees
// is the same as if the text had been written at once.
class ScriptValue {
public:
    std::uint32_t type = 0;
    cString name;
    cString className;
    cString globalName;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::uint8_t boolValue = 0;
    ObjectHandle object = kNoObject; // the engine object of an object value; not owned

    ScriptValue() = default;
    explicit ScriptValue(std::uint32_t typeTag) : type(typeTag) {}

    const cString& Text() const
    {
        if (textSource_ != kTextStored)
            SpellText();
        return text_;
    }
    const char* GetText() const { return Text().GetText(); }
    // The length of the string view, kept with the text.
    std::uint32_t TextLength() const
    {
        Text();
        return textLength_;
    }

    // The source may be our own buffer (assigning a value's text to itself);
    // the same text again keeps the storage it has. Texts are short, so the
    // comparison is made here rather than in a library call.
    void SetText(const char* text)
    {
        if (textSource_ == kTextStored && text && HoldsText(text))
            return;
        StoreText(text);
    }
    void SetText(const cString& text) { SetText(text.GetText()); }
    // The same for a text whose length is known: the held text is compared
    // up to the first difference, which comes at its end at the latest, so
    // nothing past it is read.
    void SetText(const char* text, std::uint32_t length)
    {
        if (textSource_ == kTextStored && HoldsText(text, length))
            return;
        StoreText(text);
    }
    void SetTextFromInteger(std::int32_t value)
    {
        textSource_ = kTextInteger;
        textNumber_.i = value;
    }
    void SetTextFromFloat(float value)
    {
        textSource_ = kTextFloat;
        textNumber_.f = value;
    }
    void SetTextFromBoolean(bool value)
    {
        textSource_ = kTextBoolean;
        textNumber_.i = value ? 1 : 0;
    }
    void ClearText() { SetText(""); }
    // Takes other's text, which stays unspelt while other's is.
    void SetTextOf(const ScriptValue& other)
    {
        if (other.textSource_ == kTextStored) {
            SetText(other.text_);
            return;
        }
        textSource_ = other.textSource_;
        textNumber_ = other.textNumber_;
    }
    // Appends to the string view (the string variable's increment).
    void AppendText(const char* text);
    // Drops the last character of the string view; an empty text stays empty.
    void DropLastCharacter();

    // Derives the other views from the field that the type names.
    void Normalise();
    // Takes other's type and views (text included), leaving the names.
    void TakeViews(const ScriptValue& other)
    {
        type = other.type;
        SetTextOf(other);
        intValue = other.intValue;
        floatValue = other.floatValue;
        boolValue = other.boolValue;
        object = other.object;
    }
    // The same where other's text is a number not yet spelt, as a published
    // number leaves it, so that no text is compared; false, with nothing
    // taken, otherwise.
    bool TakeViewsOfNumber(const ScriptValue& other)
    {
        if (other.textSource_ == kTextStored)
            return false;
        type = other.type;
        textSource_ = other.textSource_;
        textNumber_ = other.textNumber_;
        intValue = other.intValue;
        floatValue = other.floatValue;
        boolValue = other.boolValue;
        object = other.object;
        return true;
    }
    // Takes other's type and views as they are in a normalised copy of
    // other, leaving the names.
    void TakeNormalisedViews(const ScriptValue& other)
    {
        if (!TakeNormalisedViewsOfNumber(other))
            TakeOtherNormalisedViews(other);
    }
    // The same for a number or a boolean, which a game's globals mostly
    // hold: the views are derived here from the one the type names. False,
    // with nothing taken, for other types.
    bool TakeNormalisedViewsOfNumber(const ScriptValue& other)
    {
        switch (other.type) {
        case kScriptInteger: {
            const std::int32_t value = other.intValue;
            intValue = value;
            floatValue = static_cast<float>(value);
            boolValue = value != 0;
            SetTextFromInteger(value);
            break;
        }
        case kScriptFloat: {
            const float value = other.floatValue;
            floatValue = value;
            intValue = TruncateScriptFloat(value);
            boolValue = value != 0.0f && !std::isnan(value);
            SetTextFromFloat(value);
            break;
        }
        case kScriptBoolean: {
            const bool value = other.boolValue != 0;
            boolValue = value;
            intValue = value;
            floatValue = value ? 1.0f : 0.0f;
            SetTextFromBoolean(value);
            break;
        }
        default:
            return false;
        }
        type = other.type;
        object = kNoObject;
        return true;
    }
    // Makes this a fresh value of the given type (empty strings, zero views)
    // without reallocating strings that are already empty.
    void Reset(std::uint32_t typeTag)
    {
        ResetViews(typeTag);
        if (text_.GetText()[0] != 0)
            text_ = "";
        textLength_ = 0;
        textSource_ = kTextStored;
    }
    // The same with text as the string view; the text the value holds
    // already keeps its storage.
    void Reset(std::uint32_t typeTag, const char* text);

    static ScriptValue Integer(std::int32_t value);
    static ScriptValue Float(float value);
    static ScriptValue String(const char* text);
    static ScriptValue Boolean(bool value);

private:
    // Reset but for the text.
    void ResetViews(std::uint32_t typeTag)
    {
        type = typeTag;
        if (name.GetText()[0] != 0)
            name = "";
        if (className.GetText()[0] != 0)
            className = "";
        if (globalName.GetText()[0] != 0)
            globalName = "";
        intValue = 0;
        floatValue = 0.0f;
        boolValue = 0;
        object = kNoObject;
    }

    enum TextSource : std::uint8_t { kTextStored, kTextInteger, kTextFloat, kTextBoolean };

    // Writes the text of the number the value remembers.
    void SpellText() const;
    bool HoldsText(const char* text) const
    {
        const char* own = text_.GetText();
        if (text == own)
            return true;
        for (; *text == *own; ++text, ++own) {
            if (*text == 0)
                return true;
        }
        return false;
    }
    bool HoldsText(const char* text, std::uint32_t length) const
    {
        const char* own = text_.GetText();
        for (std::uint32_t i = 0; i <= length; ++i) {
            if (own[i] != text[i])
                return false;
        }
        return true;
    }
    void StoreText(const char* text);
    // TakeNormalisedViews for the types that keep a text of their own.
    void TakeOtherNormalisedViews(const ScriptValue& other);

    mutable cString text_;
    // text_'s length while textSource_ is kTextStored.
    mutable std::uint32_t textLength_ = 0;
    mutable TextSource textSource_ = kTextStored;
    union {
        std::int32_t i;
        float f;
    } textNumber_ = {0};
};

// The float's text: 6 significant digits, fixed notation for decimal exponents
// -1..5, otherwise a mantissa with "e", a sign and three exponent digits;
// trailing zeros of the fraction go, the point stays ("12.", "0.5", "1.e+007").
void FormatScriptFloat(float value, char* out, std::size_t outSize);
// The two ways FormatScriptFloat takes. The quick one works in extended
// precision and declines (false) a value whose sixth digit lies a hair from
// a tie, and values that are not finite; the other rounds a 17-digit
// decimal print of the value, as the original run-time did.
bool FormatScriptFloatQuickly(float value, char* out, std::size_t outSize);
void FormatScriptFloatFromDecimalText(float value, char* out, std::size_t outSize);
constexpr std::size_t kScriptFloatTextSize = 32;
