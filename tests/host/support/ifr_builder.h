// Hand-built IFR for tests: ops, forms packages, string packages and package lists, byte for byte as a forms
// compiler writes them, including what no board form of ours holds.
#pragma once

#include "uefi/hii.h"
#include "uefi/ifr.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace ifr {

using Bytes = std::vector<uint8_t>;

constexpr EFI_GUID TestVendor = "6C1F7E4A-2B3D-4E5F-8A9B-0C1D2E3F4A5B"_guid;

// Appends the raw bytes of the value exactly as the host holds them, so the width written is that
// of T: a char16_t adds two bytes, a GUID sixteen. A call whose argument has the wrong integer
// type therefore shifts every field after it.
template <typename T>
void Put(Bytes& bytes, T value)
{
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// A body of little-endian fields: Body{}.U16(1).U8(2).
struct Body {
    Bytes bytes;
    // Each appender returns the body itself so that calls chain. The order of the calls is the
    // order of the fields, and no padding is put between them.
    Body& U8(uint8_t value) { return Put(bytes, value), *this; }
    Body& U16(uint16_t value) { return Put(bytes, value), *this; }
    Body& U32(uint32_t value) { return Put(bytes, value), *this; }
    Body& U64(uint64_t value) { return Put(bytes, value), *this; }
    Body& Guid(const EFI_GUID& guid) { return Put(bytes, guid), *this; }
    // One byte for each character and a zero behind them, so "Setup" takes six bytes and an empty
    // text still takes one.
    Body& Text(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
};

// Question() writes these fields one by one in this order, five of two bytes and one of one, which
// makes 11 bytes before whatever belongs to the particular op.
struct QuestionHeader {
    EFI_STRING_ID prompt = 0;
    EFI_STRING_ID help = 0;
    EFI_QUESTION_ID id = 0;
    uint16_t varStore = 0;
    uint16_t offset = 0; // or the name's string id
    uint8_t flags = 0;
};

// Collects ops as one flat run of bytes. Nesting exists only as the scope bit of an op and a later
// END op; nothing here counts open scopes, so each scope that a caller opens needs its own End(),
// in the right place.
class Builder {
public:
    Builder& Op(uint8_t opcode, const Body& body = {}, bool scope = false)
    {
        ops.push_back(opcode);
        // The low seven bits hold the op's length with its two header bytes, the top bit says that
        // a scope opens. A form has a body of 4 bytes and a scope: 6 | 0x80 = 0x86. A body may
        // have at most 125 bytes, since a longer one would run into the scope bit.
        ops.push_back(static_cast<uint8_t>((2 + body.bytes.size()) | (scope ? 0x80 : 0)));
        ops.insert(ops.end(), body.bytes.begin(), body.bytes.end());
        return *this;
    }
    Builder& End() { return Op(EFI_IFR_END_OP); }
    // Copies the ops as they are, without a package header. A scope left open in the other builder
    // stays open here and is ended by an End() on this one.
    Builder& Append(const Builder& other)
    {
        ops.insert(ops.end(), other.ops.begin(), other.ops.end());
        return *this;
    }

    Builder& FormSet(const EFI_GUID& guid, EFI_STRING_ID title, EFI_STRING_ID help = 0,
                     const EFI_GUID& classGuid = EFI_HII_PLATFORM_SETUP_FORMSET_GUID)
    {
        // The byte 1 between the help and the class GUID says that one class GUID follows, so the
        // two have to change together. The form set's scope stays open for its forms.
        return Op(EFI_IFR_FORM_SET_OP, Body{}.Guid(guid).U16(title).U16(help).U8(1).Guid(classGuid), true);
    }
    Builder& Form(EFI_FORM_ID id, EFI_STRING_ID title) { return Op(EFI_IFR_FORM_OP, Body{}.U16(id).U16(title), true); }
    Builder& VarStore(uint16_t id, uint16_t size, const std::string& name, const EFI_GUID& guid = TestVendor)
    {
        return Op(EFI_IFR_VARSTORE_OP, Body{}.Guid(guid).U16(id).U16(size).Text(name));
    }
    Builder& VarStoreEfi(uint16_t id, uint16_t size, const std::string& name, const EFI_GUID& guid = TestVendor,
                         uint32_t attributes = 7)
    {
        // The id stands before the GUID here, while the buffer varstore above has the GUID first;
        // the attributes come between the GUID and the size.
        return Op(EFI_IFR_VARSTORE_EFI_OP, Body{}.U16(id).Guid(guid).U32(attributes).U16(size).Text(name));
    }
    Builder& VarStoreNameValue(uint16_t id, const EFI_GUID& guid = TestVendor)
    {
        // Such a store has no size and no name of its own: each question in it gives the string id
        // of its name where others give an offset.
        return Op(EFI_IFR_VARSTORE_NAME_VALUE_OP, Body{}.U16(id).Guid(guid));
    }

    // A question op: the question header, then `rest`.
    Builder& Question(uint8_t opcode, const QuestionHeader& q, const Body& rest = {}, bool scope = true)
    {
        // Written field by field and not copied as a struct, because padding at the end of
        // QuestionHeader would otherwise get into the op.
        Body body = Body{}.U16(q.prompt).U16(q.help).U16(q.id).U16(q.varStore).U16(q.offset).U8(q.flags);
        body.bytes.insert(body.bytes.end(), rest.bytes.begin(), rest.bytes.end());
        return Op(opcode, body, scope);
    }
    // Sizes: 0 one byte, 1 two, 2 four, 3 eight.
    Builder& OneOf(const QuestionHeader& q, uint8_t size = 0)
    {
        // Minimum, maximum and step are zero but must still be there at the width that size gives:
        // with size 1 the rest is 1 + 3 * 2 = 7 bytes. The scope stays open for the options.
        Body rest = Body{}.U8(size);
        for (int i = 0; i < 3; ++i)
            AppendNumber(rest, size, 0);
        return Question(EFI_IFR_ONE_OF_OP, q, rest);
    }
    Builder& Numeric(const QuestionHeader& q, uint64_t minimum, uint64_t maximum, uint64_t step, uint8_t size = 0)
    {
        // The one size sets the width of all three numbers, and a number too large for it is cut:
        // 300 with size 0 is written as 44. The scope stays open even when nothing is nested in
        // it, so End() has to follow.
        Body rest = Body{}.U8(size);
        AppendNumber(rest, size, minimum);
        AppendNumber(rest, size, maximum);
        AppendNumber(rest, size, step);
        return Question(EFI_IFR_NUMERIC_OP, q, rest);
    }
    Builder& CheckBox(const QuestionHeader& q, uint8_t flags = 0)
    {
        return Question(EFI_IFR_CHECKBOX_OP, q, Body{}.U8(flags));
    }
    Builder& String(const QuestionHeader& q, uint8_t minimum, uint8_t maximum)
    {
        return Question(EFI_IFR_STRING_OP, q, Body{}.U8(minimum).U8(maximum).U8(0));
    }
    Builder& Password(const QuestionHeader& q, uint16_t minimum, uint16_t maximum)
    {
        return Question(EFI_IFR_PASSWORD_OP, q, Body{}.U16(minimum).U16(maximum));
    }
    Builder& Option(EFI_STRING_ID text, uint8_t flags, uint8_t type, uint64_t value)
    {
        Body body = Body{}.U16(text).U8(flags).U8(type);
        // The numeric types 0 to 3 are also the size codes, so type 2 writes the value in four
        // bytes. Any other type, such as a boolean, gets one byte.
        AppendNumber(body, type <= EFI_IFR_TYPE_NUM_SIZE_64 ? type : 0, value);
        return Op(EFI_IFR_ONE_OF_OPTION_OP, body);
    }
    Builder& Ref(const QuestionHeader& q, EFI_FORM_ID form)
    {
        // Opens no scope, unlike the other questions here, so an End() after it would close
        // whatever encloses it.
        return Question(EFI_IFR_REF_OP, q, Body{}.U16(form), false);
    }
    Builder& Subtitle(EFI_STRING_ID prompt)
    {
        // Opens its scope and ends it at once; the caller adds no End().
        return Op(EFI_IFR_SUBTITLE_OP, Body{}.U16(prompt).U16(0).U8(0), true).End();
    }
    Builder& Text(EFI_STRING_ID prompt, EFI_STRING_ID help = 0)
    {
        return Op(EFI_IFR_TEXT_OP, Body{}.U16(prompt).U16(help).U16(0));
    }
    Builder& Default(uint16_t id, uint8_t type, uint64_t value)
    {
        Body body = Body{}.U16(id).U8(type);
        // The width follows the type by the same rule as in Option(), and should agree with the
        // size of the question that the default belongs to.
        AppendNumber(body, type <= EFI_IFR_TYPE_NUM_SIZE_64 ? type : 0, value);
        return Op(EFI_IFR_DEFAULT_OP, body);
    }

    // Conditions open a scope; the caller ends it.
    Builder& SuppressIf() { return Op(EFI_IFR_SUPPRESS_IF_OP, {}, true); }
    Builder& GrayOutIf() { return Op(EFI_IFR_GRAY_OUT_IF_OP, {}, true); }
    Builder& DisableIf() { return Op(EFI_IFR_DISABLE_IF_OP, {}, true); }
    Builder& InconsistentIf(EFI_STRING_ID error) { return Op(EFI_IFR_INCONSISTENT_IF_OP, Body{}.U16(error), true); }
    Builder& NoSubmitIf(EFI_STRING_ID error) { return Op(EFI_IFR_NO_SUBMIT_IF_OP, Body{}.U16(error), true); }
    // Opens a scope for the expression that computes the value; the caller writes the expression's
    // ops and then End().
    Builder& Value() { return Op(EFI_IFR_VALUE_OP, {}, true); }

    Builder& EqIdVal(EFI_QUESTION_ID question, uint16_t value)
    {
        return Op(EFI_IFR_EQ_ID_VAL_OP, Body{}.U16(question).U16(value));
    }
    Builder& EqIdList(EFI_QUESTION_ID question, std::initializer_list<uint16_t> values)
    {
        // The count goes before the values and is taken from the list, so an empty list writes a
        // count of 0. With 6 bytes used before the values, an op of 127 bytes has room for 60 of
        // them.
        Body body = Body{}.U16(question).U16(static_cast<uint16_t>(values.size()));
        for (const uint16_t value : values)
            body.U16(value);
        return Op(EFI_IFR_EQ_ID_VAL_LIST_OP, body);
    }
    Builder& Uint8(uint8_t value) { return Op(EFI_IFR_UINT8_OP, Body{}.U8(value)); }
    Builder& Uint16(uint16_t value) { return Op(EFI_IFR_UINT16_OP, Body{}.U16(value)); }
    Builder& Uint32(uint32_t value) { return Op(EFI_IFR_UINT32_OP, Body{}.U32(value)); }
    Builder& Uint64(uint64_t value) { return Op(EFI_IFR_UINT64_OP, Body{}.U64(value)); }
    Builder& StringRef(EFI_STRING_ID id) { return Op(EFI_IFR_STRING_REF1_OP, Body{}.U16(id)); }
    Builder& QuestionRef(EFI_QUESTION_ID id) { return Op(EFI_IFR_QUESTION_REF1_OP, Body{}.U16(id)); }
    Builder& WithFormat(uint8_t opcode, uint8_t format) { return Op(opcode, Body{}.U8(format)); }

    // The builder's own bytes and not a copy: ops added later show through the reference, and it
    // must not outlive the builder.
    const Bytes& Ops() const { return ops; }

    // A forms package of these ops.
    Bytes Package() const
    {
        Bytes package;
        // The length counts the 4 bytes of this header too: 20 bytes of ops make a package of
        // length 24. Scopes are not checked here.
        Put(package, EFI_HII_PACKAGE_HEADER{static_cast<uint32_t>(4 + ops.size()), EFI_HII_PACKAGE_FORMS});
        package.insert(package.end(), ops.begin(), ops.end());
        return package;
    }

private:
    // Only the low two bits choose the width, so a size of 0x12 counts as 2 and writes four bytes.
    // The casts drop the higher bytes of a value that does not fit.
    static void AppendNumber(Body& body, uint8_t size, uint64_t value)
    {
        switch (size & 0x03) { // the display bits above do not change the width
        case 1:
            body.U16(static_cast<uint16_t>(value));
            break;
        case 2:
            body.U32(static_cast<uint32_t>(value));
            break;
        case 3:
            body.U64(value);
            break;
        default:
            body.U8(static_cast<uint8_t>(value));
            break;
        }
    }

    Bytes ops;
};

// A string package in one language, its texts from id 1 on.
inline Bytes StringPackage(const std::string& language, const std::vector<std::u16string>& texts)
{
    // The fixed part before the language: 4 bytes of package header, two offsets of 4 bytes, a
    // language window of 32 and a name id of 2 make 46. They start as zeros, and the first 12 are
    // filled in at the end.
    constexpr size_t LanguageField = 46;
    Bytes package(LanguageField);
    package.insert(package.end(), language.begin(), language.end());
    package.push_back(0);
    // The string blocks start right behind the language's closing zero: for "en-US" that is 46 + 5
    // + 1 = 52. The value serves both as the header's size and as the offset of the blocks.
    const auto blocks = static_cast<uint32_t>(package.size());
    // No id is stored with a text. It follows from the position, the first block being id 1, so a
    // text put in the middle moves the ids of all behind it.
    for (const auto& text : texts) {
        package.push_back(0x14);
        for (const char16_t c : text)
            Put(package, c);
        Put(package, char16_t{0});
    }
    package.push_back(0);
    // Can be made only now, since the length includes every block and the closing zero.
    const EFI_HII_PACKAGE_HEADER header{static_cast<uint32_t>(package.size()), EFI_HII_PACKAGE_STRINGS};
    std::memcpy(package.data(), &header, sizeof(header));
    const uint32_t headerSize = blocks;
    std::memcpy(package.data() + 4, &headerSize, sizeof(headerSize));
    std::memcpy(package.data() + 8, &blocks, sizeof(blocks));
    return package;
}

// Joins complete packages behind a list header and closes them with an end package, which callers
// must not pass themselves. One package of 24 bytes gives 16 + 4 + 24 + 4 = 48 bytes.
inline Bytes PackageList(const EFI_GUID& guid, std::initializer_list<Bytes> packages)
{
    Bytes list;
    Put(list, guid);
    // Holds the place of the length, which is known only after the end package has been added and
    // is then written over these four bytes.
    Put(list, uint32_t{0});
    for (const Bytes& package : packages)
        list.insert(list.end(), package.begin(), package.end());
    Put(list, EFI_HII_PACKAGE_HEADER{4, EFI_HII_PACKAGE_END});
    const auto length = static_cast<uint32_t>(list.size());
    std::memcpy(list.data() + sizeof(EFI_GUID), &length, sizeof(length));
    return list;
}

} // namespace ifr
