/*
 * Tracks the synchronised fields of one object and routes its remote calls. A set marks the
 * field's dirty bit, WriteUpdate sends the marked values and clears the bits, and ReadUpdate
 * applies them to a client's copy. Values carry no names on the wire, so both ends must list them
 * in the same order. Calls are looked up in the class's list and handed to the session.
 */
#include "engine/net/NetObject.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/NetSession.h"

#include <algorithm>

namespace engine {
namespace {

void WriteValue(NetWriter& writer, const SyncedValue& value)
{
    std::visit([&writer](const auto* field) { writer.Write(*field); }, value.field);
}

void ReadValue(NetReader& reader, const SyncedValue& value)
{
    std::visit([&reader]<class T>(T* field) { *field = reader.Read<T>(); }, value.field);
}

const void* AddressOf(const SyncedValue& value)
{
    return std::visit([](const auto* field) -> const void* { return field; }, value.field);
}

/// Calls `action` with each value whose bit is set.
template <class Action>
void ForEachDirty(const std::vector<SyncedValue>& values, std::uint32_t bits, Action action)
{
    // Value i belongs to bit i, so the mask has room for 32 values. Bits 5 (binary 101) pick the
    // first and the third.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (bits & (1u << i))
            action(values[i]);
    }
}

} // namespace

bool NetObject::IsServer() const
{
    return !mIsReplica && mSession && mSession->IsServerActive();
}

bool NetObject::IsClient() const
{
    return mSession && mSession->IsClientActive();
}

void NetObject::WriteState(NetWriter& writer)
{
    for (const SyncedValue& value : Values())
        WriteValue(writer, value);
}

void NetObject::ReadState(NetReader& reader)
{
    for (const SyncedValue& value : Values())
        ReadValue(reader, value);
}

bool NetObject::WriteUpdate(NetWriter& writer)
{
    // Taking and clearing the bits in one step keeps the next flush from sending the same change
    // again.
    const std::uint32_t bits = std::exchange(mDirtyBits, 0);
    writer.Write(bits);
    ForEachDirty(Values(), bits, [&writer](const SyncedValue& value) { WriteValue(writer, value); });
    return bits != 0;
}

void NetObject::ReadUpdate(NetReader& reader)
{
    // A reaction runs as soon as its own value is read, so values later in the list still hold
    // their old state at that moment.
    ForEachDirty(Values(), reader.Read<std::uint32_t>(), [&reader](const SyncedValue& value) {
        ReadValue(reader, value);
        if (value.reaction)
            value.reaction();
    });
}

void NetObject::Send(NetCall::Receiver receiver, const NetWriter& args)
{
    const auto& calls = Class().calls;
    // Each method has its own instance of `Receive`, so the function pointer is enough to identify
    // the call.
    const auto call = std::ranges::find(calls, receiver, &NetCall::receive);
    if (call == calls.end())
        throw std::logic_error(Class().name + " does not list this call");

    switch (call->kind) {
    case NetCall::Kind::Command:
        if (!IsClient())
            return Log::Error(Format("Command function {0} called on server.", call->name));
        return mSession->SendCommand(*this, *call, args);
    case NetCall::Kind::Rpc:
        if (!IsServer())
            return Log::Error(Format("RPC Function {0} called on client.", call->name));
        return mSession->SendCall(*this, *call, args);
    case NetCall::Kind::Target:
        if (!IsServer())
            return Log::Error(Format("TargetRPC Function {0} called on client.", call->name));
        return mSession->SendCall(*this, *call, args);
    }
}

const std::vector<SyncedValue>& NetObject::Values()
{
    // Built on first use, because a virtual function cannot reach the derived class from this
    // constructor. The pointers refer to this object's own fields.
    if (mValues.empty())
        mValues = SyncedValues();
    return mValues;
}

bool NetObject::MayChange(const char* name) const
{
    if (mIsReplica)
        Log::Warning(Format("[Server] function '{0}' called on client", name));
    return !mIsReplica;
}

void NetObject::OnValueSet(const void* field, bool changed)
{
    const auto& values = Values();
    const auto value = std::ranges::find(values, field, AddressOf);
    if (value == values.end())
        throw std::logic_error(Class().name + " does not list this value");
    // Setting the third value gives 1 << 2 = 4.
    if (changed)
        mDirtyBits |= 1u << (value - values.begin());
    // Setting an equal value marks nothing for sending, but on a host it still runs the reaction.
    // Remote copies run theirs in ReadUpdate.
    if (value->reaction && IsClient())
        value->reaction();
}

} // namespace engine
