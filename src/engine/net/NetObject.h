#pragma once

#include "engine/net/NetStream.h"
#include "engine/scene/Component.h"

#include <functional>
#include <tuple>
#include <variant>

namespace engine {

class NetConnection;
class NetObject;
class NetSession;

/// One call that can cross the network, and the method that runs at its far end.
struct NetCall {
    enum class Kind {
        Command, ///< From the object's owner to the server.
        Rpc,     ///< From the server to every client.
        Target,  ///< From the server to the object's owner.
    };
    using Receiver = void (*)(NetObject&, NetReader&);

    Kind kind;
    const char* name;
    std::uint32_t id;
    NetChannel channel;
    Receiver receive;
};

/// What the peers must agree on about one class of networked objects.
struct NetClass {
    std::string name;
    std::vector<NetCall> calls;
};

/// A field that clients follow, and what they do after it has changed.
struct SyncedValue {
    std::variant<bool*, std::int32_t*, std::uint32_t*, float*, double*> field;
    std::function<void()> reaction = {};
};

/// A component that exists on the server and on every client under one id. On a host both are the same object.
class NetObject : public Component {
public:
    /// 0 until the object is spawned.
    std::uint32_t NetId() const { return mNetId; }
    /// This is the server's own object, not a client's copy of it.
    bool IsServer() const;
    /// A client in this process shows the object.
    bool IsClient() const;
    bool IsLocalPlayer() const { return mIsLocalPlayer; }
    /// On the server, the connection whose player this object is.
    Ref<NetConnection> ConnectionToClient() const { return mOwner; }

    /// All synchronised values, as a joining client gets them.
    void WriteState(NetWriter& writer);
    /// Runs no reactions.
    void ReadState(NetReader& reader);
    /// The dirty bits and the values they name. False when nothing had changed.
    bool WriteUpdate(NetWriter& writer);
    void ReadUpdate(NetReader& reader);

protected:
    virtual const NetClass& Class() const = 0;
    /// In wire order; the first value has dirty bit 1.
    virtual std::vector<SyncedValue> SyncedValues() { return {}; }

    virtual void OnStartClient() {}
    virtual void OnStartLocalPlayer() {}

    /// Changes a synchronised value and, on a host, runs its reaction. A client's copy only warns.
    template <class T>
    void SetSynced(T& field, std::type_identity_t<T> value, const char* name)
    {
        if (!MayChange(name))
            return;
        const bool changed = field != value;
        field = value;
        OnValueSet(&field, changed);
    }

    /// Sends the call that `Class()` lists for `Method`. A command on a host runs before this returns.
    template <auto Method, class... Args>
    void Call(const Args&... args)
    {
        Send(&Signature<Method>::Receive, Signature<Method>::Pack(args...));
    }

    template <auto Method>
    static NetCall Command(const char* name, std::uint32_t id, NetChannel channel = NetChannel::Reliable)
    {
        return {NetCall::Kind::Command, name, id, channel, &Signature<Method>::Receive};
    }

    template <auto Method>
    static NetCall Rpc(const char* name, std::uint32_t id, NetChannel channel = NetChannel::Reliable)
    {
        return {NetCall::Kind::Rpc, name, id, channel, &Signature<Method>::Receive};
    }

    template <auto Method>
    static NetCall Target(const char* name, std::uint32_t id, NetChannel channel = NetChannel::Reliable)
    {
        return {NetCall::Kind::Target, name, id, channel, &Signature<Method>::Receive};
    }

private:
    friend class NetSession;

    /// The wire form of a call follows from the parameters of its method.
    template <auto Method, class = decltype(Method)>
    struct Signature;

    template <auto Method, class Object, class... Params>
    struct Signature<Method, void (Object::*)(Params...)> {
        static NetWriter Pack(const std::decay_t<Params>&... args)
        {
            NetWriter writer;
            (writer.Write(args), ...);
            return writer;
        }

        static void Receive(NetObject& object, NetReader& reader)
        {
            // Braces read the arguments from left to right; a malformed call throws before any of it runs.
            const std::tuple<std::decay_t<Params>...> args{reader.Read<std::decay_t<Params>>()...};
            reader.ExpectEnd();
            std::apply([&object](const auto&... arg) { (static_cast<Object&>(object).*Method)(arg...); }, args);
        }
    };

    void Send(NetCall::Receiver receiver, const NetWriter& args);
    const std::vector<SyncedValue>& Values();
    bool MayChange(const char* name) const;
    void OnValueSet(const void* field, bool changed);

    Ref<NetSession> mSession;
    Ref<NetConnection> mOwner;
    std::uint32_t mNetId = 0;
    bool mIsReplica = false;
    bool mIsLocalPlayer = false;
    std::uint32_t mDirtyBits = 0;
    std::vector<SyncedValue> mValues;
};

} // namespace engine
