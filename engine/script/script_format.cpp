/*
 * Reads and writes the compiled script stream, which holds four 32-bit counts, then fixed-size
 * variable, function and call-site records, then the code bytes. EncodeScriptStream writes that
 * order, and ParseScriptStream reads it back through the record readers above it. The parser
 * checks the header's counts against the bytes that remain before it reads any record.
 */
#include "engine/script/script_format.h"

#include "engine/base/datafile_bytes.h"

ScriptStreamHeader ReadScriptHeader(DatafileByteReader& reader)
{
    ScriptStreamHeader header;
    header.codeSize = reader.U32();
    header.variableCount = reader.U32();
    header.functionCount = reader.U32();
    header.callSiteCount = reader.U32();
    return header;
}

std::uint64_t ScriptTablesSize(const ScriptStreamHeader& header)
{
    // Each product is taken in 64 bits, so counts near 2^32 cannot wrap the sum that
    // ParseScriptStream compares with the bytes remaining.
    return std::uint64_t(header.variableCount) * kScriptVariableRecordSize
        + std::uint64_t(header.functionCount) * kScriptFunctionRecordSize
        + std::uint64_t(header.callSiteCount) * kScriptCallSiteRecordSize;
}

ScriptVariableRecord ReadScriptVariableRecord(DatafileByteReader& reader)
{
    ScriptVariableRecord record;
    record.type = reader.U32();
    record.name = reader.FixedText(kScriptNameSize);
    record.className = reader.FixedText(kScriptNameSize);
    record.globalName = reader.FixedText(kScriptNameSize);
    return record;
}

ScriptFunction ReadScriptFunctionRecord(DatafileByteReader& reader)
{
    ScriptFunction function;
    function.name = reader.FixedText(kScriptNameSize);
    function.offset = reader.U32();
    return function;
}

ScriptCallSite ReadScriptCallSiteRecord(DatafileByteReader& reader)
{
    ScriptCallSite site;
    site.nativeName = reader.FixedText(kScriptNameSize);
    site.argumentCount = reader.U32();
    site.resultType = reader.U32();
    // The fourth field, which EncodeScriptStream fills from binding, is read past and not stored.
    reader.U32();
    return site;
}

// The order of writes here must match the order of reads in ParseScriptStream: counts, variables,
// functions, call sites, code.
std::vector<std::uint8_t> EncodeScriptStream(const ScriptStream& stream)
{
    std::vector<std::uint8_t> out;
    DatafileByteWriter writer(out);
    writer.U32(static_cast<std::uint32_t>(stream.code.size()));
    writer.U32(static_cast<std::uint32_t>(stream.variables.size()));
    writer.U32(static_cast<std::uint32_t>(stream.functions.size()));
    writer.U32(static_cast<std::uint32_t>(stream.callSites.size()));
    for (const ScriptVariableRecord& variable : stream.variables) {
        writer.U32(variable.type);
        writer.FixedText(variable.name, kScriptNameSize);
        writer.FixedText(variable.className, kScriptNameSize);
        writer.FixedText(variable.globalName, kScriptNameSize);
    }
    for (const ScriptFunction& function : stream.functions) {
        writer.FixedText(function.name, kScriptNameSize);
        writer.U32(function.offset);
    }
    for (const ScriptCallSite& site : stream.callSites) {
        writer.FixedText(site.nativeName, kScriptNameSize);
        writer.U32(site.argumentCount);
        writer.U32(site.resultType);
        writer.I32(site.binding);
    }
    writer.Bytes(stream.code.data(), stream.code.size());
    return out;
}

bool ParseScriptStream(const std::uint8_t* data, std::size_t size, ScriptStream& out)
{
    // Reset first, so a return on a bad header leaves out empty rather than holding a previous
    // stream.
    out = ScriptStream{};
    DatafileByteReader reader(data, size);
    const ScriptStreamHeader header = ReadScriptHeader(reader);
    // Checked before any push_back, so a header claiming, say, a billion variables fails here
    // instead of looping over missing bytes.
    if (reader.Failed() || ScriptTablesSize(header) + header.codeSize > reader.Remaining())
        return false;
    for (std::uint32_t i = 0; i < header.variableCount; ++i)
        out.variables.push_back(ReadScriptVariableRecord(reader));
    for (std::uint32_t i = 0; i < header.functionCount; ++i)
        out.functions.push_back(ReadScriptFunctionRecord(reader));
    for (std::uint32_t i = 0; i < header.callSiteCount; ++i)
        out.callSites.push_back(ReadScriptCallSiteRecord(reader));
    const std::uint8_t* const code = reader.Take(header.codeSize);
    out.code.assign(code, code + header.codeSize);
    // Failed covers every short read above, including Take.
    return !reader.Failed();
}
