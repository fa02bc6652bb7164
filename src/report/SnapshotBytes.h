#pragma once
// The bytes of the counts a report keeps for the next one (see OverviewCache.h): numbers in
// the machine's byte order and texts with their sizes, read back with every size checked
// against the bytes that are left.

#include "report/TextNumbers.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumo {

/** Appends numbers and texts to a snapshot in the machine's byte order (a local cache). */
class TSnapshotWriter
{
public:
    explicit TSnapshotWriter(std::string& out)
        : m_out(out)
    {
    }
    template <typename T> void Put(T value)
    {
        static_assert(std::is_integral_v<T>);
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_out.append(bytes, sizeof(T));
    }
    void PutText(std::string_view text)
    {
        Put<std::uint64_t>(text.size());
        m_out.append(text);
    }
    void PutTexts(const TTextNumbers& texts)
    {
        Put<std::uint64_t>(texts.Size());
        for (std::uint32_t id = 0; id < texts.Size(); ++id)
            PutText(texts.Text(id));
    }

private:
    std::string& m_out;
};

/** Reads a snapshot back; every read checks that the bytes are there. */
class TSnapshotReader
{
public:
    explicit TSnapshotReader(std::string_view bytes)
        : m_rest(bytes)
    {
    }
    template <typename T> bool Get(T& value)
    {
        if (m_rest.size() < sizeof(T))
            return false;
        std::memcpy(&value, m_rest.data(), sizeof(T));
        m_rest.remove_prefix(sizeof(T));
        return true;
    }
    /** A count of items of at least itemBytes each, no more than the bytes left can hold. */
    bool GetCount(std::uint64_t& count, size_t itemBytes) { return Get(count) && count <= m_rest.size() / itemBytes; }
    bool GetText(std::string_view& text)
    {
        std::uint64_t size = 0;
        if (!Get(size) || size > m_rest.size())
            return false;
        text = m_rest.substr(0, static_cast<size_t>(size));
        m_rest.remove_prefix(static_cast<size_t>(size));
        return true;
    }
    /** Numbers the texts in texts, which must be new to it and distinct, in their order. */
    bool GetTexts(TTextNumbers& texts)
    {
        std::uint64_t count = 0;
        if (!GetCount(count, sizeof(std::uint64_t)))
            return false;
        // Room for them all first: a look ahead at their sizes.
        TSnapshotReader ahead = *this;
        size_t bytes = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string_view text;
            if (!ahead.GetText(text))
                return false;
            bytes += text.size();
        }
        texts.Reserve(static_cast<size_t>(count), bytes);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string_view text;
            if (!GetText(text) || !texts.Number(text).second)
                return false;
        }
        return true;
    }
    /** A count of records, which cannot be more than all records. */
    bool GetViews(long long& views, long long records) { return Get(views) && views >= 0 && views <= records; }
    bool AtEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

} // namespace lumo
