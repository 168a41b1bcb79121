#pragma once

#include "engine/core/Math.h"
#include "engine/net/Transport.h"

#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace engine {

/// A packet ended early, ran on, or held a value that no writer produces.
class NetFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Builds a packet. Fixed-size numbers are little-endian; 32-bit integers are packed seven bits to the byte, and
/// enumerations take four bytes.
class NetWriter {
public:
    void Write(bool value) { Write(static_cast<std::uint8_t>(value)); }
    void Write(std::uint8_t value) { mBytes.push_back(value); }
    void Write(std::uint16_t value) { WriteFixed(value, sizeof value); }
    void Write(std::uint32_t value);
    void Write(std::int32_t value) { Write(static_cast<std::uint32_t>(value)); }
    void Write(float value);
    void Write(double value);
    void Write(const Vec3& value);
    void Write(const std::string& value);
    void Write(const std::vector<std::int32_t>& values);
    void Write(const char*) = delete;

    template <class Enum>
    requires std::is_enum_v<Enum>
    void Write(Enum value) { WriteFixed32(static_cast<std::uint32_t>(value)); }

    void WriteFixed32(std::uint32_t value) { WriteFixed(value, sizeof value); }
    void WriteRaw(std::span<const std::uint8_t> bytes);
    /// A 16-bit length, then the bytes.
    void WriteSized(std::span<const std::uint8_t> bytes);

    const NetBytes& Bytes() const { return mBytes; }

private:
    void WriteFixed(std::uint64_t value, std::size_t size);
    void WriteCount(std::size_t count);

    NetBytes mBytes;
};

/// Reads what a `NetWriter` wrote, throwing `NetFormatError` rather than reading past the end.
class NetReader {
public:
    explicit NetReader(std::span<const std::uint8_t> bytes) : mRest(bytes) {}

    template <class T>
    T Read()
    {
        T value{};
        if constexpr (std::is_enum_v<T>)
            value = static_cast<T>(ReadFixed32());
        else
            Read(value);
        return value;
    }

    std::uint32_t ReadFixed32() { return static_cast<std::uint32_t>(ReadFixed(4)); }
    NetBytes ReadRaw(std::size_t size);
    NetBytes ReadSized() { return ReadRaw(Read<std::uint16_t>()); }
    bool AtEnd() const { return mRest.empty(); }
    void ExpectEnd() const;

private:
    void Read(bool& value) { value = ReadFixed(1) != 0; }
    void Read(std::uint8_t& value) { value = static_cast<std::uint8_t>(ReadFixed(1)); }
    void Read(std::uint16_t& value) { value = static_cast<std::uint16_t>(ReadFixed(2)); }
    void Read(std::uint32_t& value);
    void Read(std::int32_t& value) { value = static_cast<std::int32_t>(Read<std::uint32_t>()); }
    void Read(float& value);
    void Read(double& value);
    void Read(Vec3& value);
    void Read(std::string& value);
    void Read(std::vector<std::int32_t>& values);

    std::span<const std::uint8_t> Take(std::size_t size);
    std::uint64_t ReadFixed(std::size_t size);

    std::span<const std::uint8_t> mRest;
};

} // namespace engine
