#pragma once
// Reflection: every component class registers once, with its name, a factory, its fields
// (what a scene file can set and what a copy carries over) and its operations (what buttons
// and delayed calls can call by name). The scene loader, copies and reports use this table.
//
//   SS_REGISTER(GameManager, Behaviour) {
//       c.Field("m_Panel", &GameManager::m_Panel);
//       c.Operation("PlayButton", &GameManager::PlayButton);
//   }
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/op_arg.h"

namespace ss {

class Component;
class Object;
class LoadContext;
class RemapTable;

// How one C++ type of field is read from scene data, copied and remapped.
class FieldType {
 public:
    virtual ~FieldType() = default;
    virtual std::string Name() const = 0;
    // Throws SceneDataError (through ctx.Fail) on a value of the wrong shape.
    virtual void Load(void* field, const nlohmann::json& value, LoadContext& ctx) const = 0;
    virtual void Copy(const void* from, void* to) const = 0;
    // Points references into a copied tree at the copy.
    virtual void Remap(void* /*field*/, const RemapTable& /*map*/) const {}
    // Whether a value can hold a reference for Remap to point at a copy: copies skip the rest.
    virtual bool HoldsReferences() const { return false; }
    virtual void Save(const void* field, nlohmann::json& out) const = 0;
};

template <class T, class Enable = void>
struct FieldTypeOf;  // ::Get() -> const FieldType*; see field_types.h

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    std::function<void*(void*)> access;  // owner (Component* or record*) -> field address
};

struct OperationInfo {
    std::string name;
    bool takesArg = false;
    std::function<void(Component&, const OpArg&)> call;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
    std::vector<FieldInfo> fields;                       // own fields only
    std::vector<OperationInfo> operations;               // own operations only
    std::function<bool(const Component&)> isInstance;

    // A new component of this class (null for abstract classes) that knows its class.
    std::unique_ptr<Component> Create() const;
    const ClassInfo* Base() const;
    // Searches this class, then its bases.
    const FieldInfo* FindField(const std::string& field) const;
    const OperationInfo* FindOperation(const std::string& op) const;
    // Base-class fields first.
    void ForEachField(const std::function<void(const FieldInfo&)>& f) const;
    // The same, listed once per class (on first use, when every class has registered), and those
    // of them that can hold references: what every copy of a component walks.
    const std::vector<const FieldInfo*>& AllFields() const;
    const std::vector<const FieldInfo*>& ReferenceFields() const;
    bool IsA(const ClassInfo& other) const;

 private:
    struct FieldLists {
        std::once_flag once;
        std::vector<const FieldInfo*> all, references;
    };
    const FieldLists& Lists() const;
    std::shared_ptr<FieldLists> lists_ = std::make_shared<FieldLists>();
};

class Registry {
 public:
    static ClassInfo& Add(ClassInfo info);
    static const ClassInfo* Find(const std::string& name);
    static const ClassInfo* Find(std::type_index type);
    // The class of a component's dynamic type; each type's answer is kept (per thread), as the
    // lookup by type hashes the type's name.
    static const ClassInfo* Of(const Component& c);
    // Enum value names for scene data (an enum field also accepts its integer value).
    static void AddEnumNames(std::type_index type, std::vector<std::pair<std::string, int>> names);
    static const std::vector<std::pair<std::string, int>>* EnumNames(std::type_index type);
};

template <class T>
class ClassBuilder {
 public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F>
    ClassBuilder& Field(const std::string& name, F T::*member) {
        info_.fields.push_back(FieldInfo{name, FieldTypeOf<F>::Get(), [member](void* owner) -> void* {
                                             return &(
                                                 static_cast<T*>(static_cast<Component*>(owner))->*member);
                                         }});
        return *this;
    }

    template <class R>
    ClassBuilder& Operation(const std::string& name, R (T::*fn)()) {
        info_.operations.push_back(OperationInfo{name, false, [fn](Component& c, const OpArg&) {
                                                     Call(static_cast<T&>(c),
                                                          [&](T& t) { return (t.*fn)(); });
                                                 }});
        return *this;
    }

    template <class R, class A>
    ClassBuilder& Operation(const std::string& name, R (T::*fn)(A)) {
        info_.operations.push_back(OperationInfo{name, true, [fn](Component& c, const OpArg& arg) {
                                                     Call(static_cast<T&>(c), [&](T& t) {
                                                         return (t.*fn)(Convert<std::decay_t<A>>(arg));
                                                     });
                                                 }});
        return *this;
    }

 private:
    // An operation that is a routine is started on the behaviour it belongs to.
    template <class Fn>
    static void Call(T& target, Fn&& fn) {
        using R = decltype(fn(target));
        if constexpr (std::is_same_v<R, Routine>) {
            static_cast<Behaviour&>(target).StartRoutine(fn(target));
        } else {
            fn(target);
        }
    }
    template <class A>
    static A Convert(const OpArg& arg) {
        if constexpr (std::is_same_v<A, int>)
            return arg.AsInt();
        else if constexpr (std::is_same_v<A, float>)
            return arg.AsFloat();
        else if constexpr (std::is_same_v<A, bool>)
            return arg.AsBool();
        else if constexpr (std::is_same_v<A, std::string>)
            return arg.AsString();
        else if constexpr (std::is_pointer_v<A>)
            return dynamic_cast<A>(arg.AsObject());
        else
            static_assert(sizeof(A) == 0, "unsupported operation argument type");
    }
    ClassInfo& info_;
};

namespace detail {
template <class T, class Base>
bool RegisterClass(const char* name, void (*describe)(ClassBuilder<T>&), bool abstract) {
    ClassInfo info;
    info.name = name;
    info.type = typeid(T);
    info.baseType = typeid(Base);
    if (!abstract) {
        if constexpr (!std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    ClassInfo& stored = Registry::Add(std::move(info));
    ClassBuilder<T> builder(stored);
    describe(builder);
    return true;
}
}  // namespace detail

}  // namespace ss

#define SS_REGISTER_IMPL(Type, Base, Abstract)                                        \
    static void SsDescribe_##Type(::ss::ClassBuilder<Type>& c);                       \
    [[maybe_unused]] static const bool ss_registered_##Type =                         \
        ::ss::detail::RegisterClass<Type, Base>(#Type, &SsDescribe_##Type, Abstract); \
    static void SsDescribe_##Type([[maybe_unused]] ::ss::ClassBuilder<Type>& c)

#define SS_REGISTER(Type, Base) SS_REGISTER_IMPL(Type, Base, false)
#define SS_REGISTER_ABSTRACT(Type, Base) SS_REGISTER_IMPL(Type, Base, true)

#include "platform/core/field_types.h"
