#pragma once
// Field types the scene data understands. Built-in ones are defined in field_types.cpp; the
// templates here cover enums, references to objects and components, lists and records.
//
// Scene-data forms: bool; numbers; "text"; Vec2/Vec3 [x, y(, z)]; Quat as Euler degrees
// [x, y, z] or [x, y, z, w]; Color [r, g, b(, a)] or "#rrggbb(aa)"; enums by name or number;
// references as "path/to/object" or "path/to/object#ClassName" (null for none; a WeakRef<Object>
// field reads like an object reference and turns null when its object is destroyed); lists as arrays;
// records as objects of their fields. An Object* may also be {"prefab": "Name"}: a prefab asset.
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/weak_ref.h"
#include "platform/math/color.h"
#include "platform/math/quat.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

class AnimationCurve;

// Maps originals to copies while a tree is instantiated. An open-addressed table of its own:
// a scene copy adds thousands of entries, and a node per entry cost an allocation each.
class RemapTable {
 public:
    // Room for n entries without growing.
    void Reserve(size_t n);
    // Empty again, its room kept for the next copy of the same size.
    void Clear();
    // The first copy given for an original stays. A null copy maps the original to null (its
    // copy is gone).
    void Add(const void* from, void* to);
    template <class T>
    T* Map(T* p) const {
        const auto* slot = Find(p);
        return slot ? static_cast<T*>(slot->second) : p;
    }
    // Every original asked for from now on is added to `seen` (null: no longer): lists what a
    // component's references point at, through the same walk a copy takes.
    void RecordLookups(std::vector<const void*>* seen) { seen_ = seen; }

 private:
    const std::pair<const void*, void*>* Find(const void* from) const;
    size_t SlotOf(const void* from) const;
    void Grow();
    void Rehash(size_t slots);

    std::vector<std::pair<const void*, void*>> slots_;  // null key: free
    size_t count_ = 0;
    std::vector<const void*>* seen_ = nullptr;
};

namespace detail {
// JSON access for the templates below, so this header needs only the forward declaration.
bool JsonIsArray(const nlohmann::json& j);
bool JsonIsObject(const nlohmann::json& j);
std::vector<const nlohmann::json*> JsonItems(const nlohmann::json& array);
void JsonSetArray(nlohmann::json& out, size_t n);
nlohmann::json& JsonAt(nlohmann::json& array, size_t i);
nlohmann::json& JsonMember(nlohmann::json& object, const std::string& key);
const nlohmann::json* JsonFind(const nlohmann::json& object, const std::string& key);
std::vector<std::string> JsonKeys(const nlohmann::json& object);
void JsonSetInt(nlohmann::json& out, int v);

void LoadEnum(int& out, std::type_index type, const nlohmann::json& value, LoadContext& ctx);
void LoadObjectRef(std::function<void(Object*)> set, const nlohmann::json& value, LoadContext& ctx);
void LoadComponentRef(std::function<bool(Component*)> set, const std::string& wanted,
                      const nlohmann::json& value, LoadContext& ctx);
void SaveObjectRef(const Object* o, nlohmann::json& out);
void SaveComponentRef(const Component* c, nlohmann::json& out);
void PushField(LoadContext& ctx, const std::string& name);
void PopField(LoadContext& ctx);
[[noreturn]] void Fail(LoadContext& ctx, const std::string& message);
std::string ClassNameOf(std::type_index type);
}  // namespace detail

#define SS_BUILTIN_FIELD_TYPE(T)       \
    template <>                        \
    struct FieldTypeOf<T> {            \
        static const FieldType* Get(); \
    }
SS_BUILTIN_FIELD_TYPE(bool);
SS_BUILTIN_FIELD_TYPE(int);
SS_BUILTIN_FIELD_TYPE(float);
SS_BUILTIN_FIELD_TYPE(double);
SS_BUILTIN_FIELD_TYPE(std::string);
SS_BUILTIN_FIELD_TYPE(Vec2);
SS_BUILTIN_FIELD_TYPE(Vec3);
SS_BUILTIN_FIELD_TYPE(Quat);
SS_BUILTIN_FIELD_TYPE(Color);
SS_BUILTIN_FIELD_TYPE(Object*);
SS_BUILTIN_FIELD_TYPE(WeakRef<Object>);
SS_BUILTIN_FIELD_TYPE(OpArg);
SS_BUILTIN_FIELD_TYPE(AnimationCurve);
#undef SS_BUILTIN_FIELD_TYPE

template <class E>
struct FieldTypeOf<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(E) == sizeof(int), "scene enums are int-sized");
    struct Type : FieldType {
        std::string Name() const override { return "enum"; }
        void Load(void* f, const nlohmann::json& v, LoadContext& ctx) const override {
            int i = 0;
            detail::LoadEnum(i, typeid(E), v, ctx);
            *static_cast<E*>(f) = static_cast<E>(i);
        }
        void Copy(const void* a, void* b) const override { *static_cast<E*>(b) = *static_cast<const E*>(a); }
        void Save(const void* f, nlohmann::json& out) const override {
            detail::JsonSetInt(out, static_cast<int>(*static_cast<const E*>(f)));
        }
    };
    static const FieldType* Get() {
        static Type t;
        return &t;
    }
};

// A reference to a component of class T (or derived).
template <class T>
struct FieldTypeOf<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    struct Type : FieldType {
        std::string Name() const override { return "reference"; }
        void Load(void* f, const nlohmann::json& v, LoadContext& ctx) const override {
            T** field = static_cast<T**>(f);
            *field = nullptr;
            detail::LoadComponentRef(
                [field](Component* c) {
                    *field = dynamic_cast<T*>(c);
                    return *field != nullptr;
                },
                detail::ClassNameOf(typeid(T)), v, ctx);
        }
        void Copy(const void* a, void* b) const override {
            *static_cast<T**>(b) = *static_cast<T* const*>(a);
        }
        bool HoldsReferences() const override { return true; }
        void Remap(void* f, const RemapTable& m) const override {
            T** field = static_cast<T**>(f);
            // Map through Component* so the table's keys match whatever the address was.
            Component* c = *field;
            *field = static_cast<T*>(m.Map(c));
        }
        void Save(const void* f, nlohmann::json& out) const override {
            detail::SaveComponentRef(*static_cast<T* const*>(f), out);
        }
    };
    static const FieldType* Get() {
        static Type t;
        return &t;
    }
};

template <class T>
struct FieldTypeOf<std::vector<T>> {
    struct Type : FieldType {
        std::string Name() const override { return "list of " + FieldTypeOf<T>::Get()->Name(); }
        void Load(void* f, const nlohmann::json& v, LoadContext& ctx) const override {
            if (!detail::JsonIsArray(v)) detail::Fail(ctx, "expected a list");
            auto items = detail::JsonItems(v);
            auto& list = *static_cast<std::vector<T>*>(f);
            list.clear();
            list.resize(items.size());  // sized once: deferred references keep their addresses
            for (size_t i = 0; i < items.size(); ++i) {
                detail::PushField(ctx, "[" + std::to_string(i) + "]");
                FieldTypeOf<T>::Get()->Load(&list[i], *items[i], ctx);
                detail::PopField(ctx);
            }
        }
        void Copy(const void* a, void* b) const override {
            auto& from = *static_cast<const std::vector<T>*>(a);
            auto& to = *static_cast<std::vector<T>*>(b);
            to.clear();
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i) FieldTypeOf<T>::Get()->Copy(&from[i], &to[i]);
        }
        bool HoldsReferences() const override { return FieldTypeOf<T>::Get()->HoldsReferences(); }
        void Remap(void* f, const RemapTable& m) const override {
            for (auto& item : *static_cast<std::vector<T>*>(f)) FieldTypeOf<T>::Get()->Remap(&item, m);
        }
        void Save(const void* f, nlohmann::json& out) const override {
            auto& list = *static_cast<const std::vector<T>*>(f);
            detail::JsonSetArray(out, list.size());
            for (size_t i = 0; i < list.size(); ++i)
                FieldTypeOf<T>::Get()->Save(&list[i], detail::JsonAt(out, i));
        }
    };
    static const FieldType* Get() {
        static Type t;
        return &t;
    }
};

// Records: plain structs that describe their fields with
//   static void Reflect(ss::RecordFields<T>& r) { r.Field("name", &T::name); }
template <class T>
class RecordFields {
 public:
    template <class F>
    RecordFields& Field(const std::string& name, F T::*member) {
        fields.push_back(FieldInfo{name, FieldTypeOf<F>::Get(), [member](void* owner) -> void* {
                                       return &(static_cast<T*>(owner)->*member);
                                   }});
        return *this;
    }
    std::vector<FieldInfo> fields;
};

template <class T>
concept ReflectedRecord = requires(RecordFields<T>& r) {
    T::Reflect(r);
};

template <ReflectedRecord T>
struct FieldTypeOf<T> {
    struct Type : FieldType {
        Type() { T::Reflect(fields); }
        RecordFields<T> fields;
        std::string Name() const override { return "record"; }
        void Load(void* f, const nlohmann::json& v, LoadContext& ctx) const override {
            if (!detail::JsonIsObject(v)) detail::Fail(ctx, "expected an object of fields");
            for (const std::string& key : detail::JsonKeys(v)) {
                const FieldInfo* info = nullptr;
                for (auto& fi : fields.fields)
                    if (fi.name == key) info = &fi;
                detail::PushField(ctx, "." + key);
                if (!info) detail::Fail(ctx, "unknown field");
                info->type->Load(info->access(f), *detail::JsonFind(v, key), ctx);
                detail::PopField(ctx);
            }
        }
        void Copy(const void* a, void* b) const override {
            for (auto& fi : fields.fields) fi.type->Copy(fi.access(const_cast<void*>(a)), fi.access(b));
        }
        bool HoldsReferences() const override {
            for (auto& fi : fields.fields)
                if (fi.type->HoldsReferences()) return true;
            return false;
        }
        void Remap(void* f, const RemapTable& m) const override {
            for (auto& fi : fields.fields) fi.type->Remap(fi.access(f), m);
        }
        void Save(const void* f, nlohmann::json& out) const override {
            for (auto& fi : fields.fields)
                fi.type->Save(fi.access(const_cast<void*>(f)), detail::JsonMember(out, fi.name));
        }
    };
    static const FieldType* Get() {
        static Type t;
        return &t;
    }
};

}  // namespace ss
