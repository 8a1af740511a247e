/*
 * Turns the values of reflected fields into JSON and back, and carries them over when objects are
 * copied. Each supported C++ type has one FieldType object without state, which works on a bare
 * pointer to the field. Load checks the shape of the JSON and reports a mismatch through
 * LoadContext::Fail; paths to objects are handed to the context with a setter instead of being
 * looked up on the spot. A copy takes two steps in a fixed order: Copy duplicates the value,
 * pointers included, then Remap leads those pointers through a RemapTable, a hash table from
 * originals to their copies.
 */
#include "platform/core/field_types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/load_context.h"
#include "platform/core/object.h"
#include "platform/core/scene_loader.h"
#include "platform/math/curve.h"

namespace ss {

// ---------------------------------------------------------------- copies

size_t RemapTable::SlotOf(const void* from) const {
    // Heap blocks are 16-byte aligned: the low bits carry nothing; the multiply spreads the rest.
    const uint64_t h =
        (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(from)) >> 4) * 0x9E3779B97F4A7C15ull;
    // The mask stands in for a modulo only because the slot count is a power of two (256, 512 and
    // so on). With no slots at all it would be all ones, so Add and Find deal with an empty table
    // before they come here.
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
}

void RemapTable::Grow() { Rehash(slots_.empty() ? 256 : slots_.size() * 2); }

// Makes room for n entries in total, not n more, so that a run of Adds need not rehash on the way.
// The table stays at most half full: n = 200 needs 400 slots, so 256 become 512, while n = 128
// still fits in 256.
void RemapTable::Reserve(size_t n) {
    size_t slots = slots_.empty() ? 256 : slots_.size();
    while (n * 2 > slots) slots *= 2;
    if (slots != slots_.size()) Rehash(slots);
}

// Keeps the slots for the next use, and skips the fill when nothing was added.
void RemapTable::Clear() {
    if (count_ > 0) std::fill(slots_.begin(), slots_.end(), std::pair<const void*, void*>{nullptr, nullptr});
    count_ = 0;
}

// A key's place depends on the slot count, so the entries are hashed again into the new array.
// Their keys are already unique, so the probe only has to find a free slot, and count_ stays as it
// was.
void RemapTable::Rehash(size_t slots) {
    std::vector<std::pair<const void*, void*>> old;
    old.swap(slots_);
    slots_.assign(slots, {nullptr, nullptr});
    for (const auto& [from, to] : old)
        if (from) {
            size_t i = SlotOf(from);
            while (slots_[i].first) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = {from, to};
        }
}

// The first mapping of a key wins; adding the key again changes nothing. A null key is dropped,
// because null is what marks a slot as free.
void RemapTable::Add(const void* from, void* to) {
    if (!from) return;
    // With 256 slots the 129th entry gives 258 > 256 and doubles the table. The free slots this
    // guarantees are what ends the probe loops here and in Find.
    if ((count_ + 1) * 2 > slots_.size()) Grow();  // at most half full
    size_t i = SlotOf(from);
    for (; slots_[i].first; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].first == from) return;
    slots_[i] = {from, to};
    ++count_;
}

// A free slot on the probe path is taken as proof that the key is absent, so clearing a single
// entry would hide others behind it. The result points into the slots and is stale after an Add or
// Reserve that rehashes.
const std::pair<const void*, void*>* RemapTable::Find(const void* from) const {
    // Notes what was asked for, found or not. It comes before the return below so that questions
    // to an empty table are noted too.
    if (seen_ && from) seen_->push_back(from);
    if (!from || slots_.empty()) return nullptr;
    for (size_t i = SlotOf(from); slots_[i].first; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].first == from) return &slots_[i];
    return nullptr;
}
using nlohmann::json;

namespace detail {
bool JsonIsArray(const json& j) { return j.is_array(); }
bool JsonIsObject(const json& j) { return j.is_object(); }
// The pointers lead into the array itself, so they hold only while it lives and is not resized.
std::vector<const json*> JsonItems(const json& array) {
    std::vector<const json*> out;
    for (auto& item : array) out.push_back(&item);
    return out;
}
// Puts n nulls in place first, so that JsonAt has an element to hand out for each index below n.
void JsonSetArray(json& out, size_t n) {
    out = json::array();
    for (size_t i = 0; i < n; ++i) out.push_back(nullptr);
}
json& JsonAt(json& array, size_t i) { return array[i]; }
// Creates a null member when the key is missing; JsonFind is the lookup that leaves the object
// unchanged.
json& JsonMember(json& object, const std::string& key) { return object[key]; }
const json* JsonFind(const json& object, const std::string& key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
// The default nlohmann object is a sorted map, so the keys come in alphabetical order and not in
// the order of the file.
std::vector<std::string> JsonKeys(const json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}
void JsonSetInt(json& out, int v) { out = v; }

// The name must bring its own separator, as in ".speed" or "[2]", because PopField finds the piece
// to drop by it. Each push needs its pop, or later messages name the wrong field.
void PushField(LoadContext& ctx, const std::string& name) { ctx.field += name; }
void PopField(LoadContext& ctx) {
    // Field chains grow by ".name" or "[i]"; drop the last piece.
    size_t cut = ctx.field.find_last_of(".[");
    // ".items[2]" becomes ".items", and the next call leaves an empty chain.
    ctx.field.erase(cut == std::string::npos ? 0 : cut);
}
void Fail(LoadContext& ctx, const std::string& message) { ctx.Fail(message); }

// A type that is not registered gives an empty name, not an error.
std::string ClassNameOf(std::type_index type) {
    const ClassInfo* info = Registry::Find(type);
    return info ? info->name : "";
}

// A whole number is stored as it stands; only a text goes through the registered names. A type
// without registered names therefore fails on any text.
void LoadEnum(int& out, std::type_index type, const json& value, LoadContext& ctx) {
    if (value.is_number_integer()) {
        out = value.get<int>();
        return;
    }
    if (value.is_string()) {
        if (auto* names = Registry::EnumNames(type))
            for (auto& [name, v] : *names)
                if (name == value.get<std::string>()) {
                    out = v;
                    return;
                }
        ctx.Fail("unknown value '" + value.get<std::string>() + "'");
    }
    ctx.Fail("expected a name or a whole number");
}

// Null and a prefab call the setter at once. A path is left to the context together with the
// setter, since the object it names may not have been read yet.
void LoadObjectRef(std::function<void(Object*)> set, const json& value, LoadContext& ctx) {
    if (value.is_null()) {
        set(nullptr);
        return;
    }
    if (value.is_object() && value.contains("prefab") && value["prefab"].is_string()) {
        set(&SceneLoader::PrefabAsset(ctx, value["prefab"].get<std::string>()));
        return;
    }
    if (!value.is_string()) ctx.Fail("expected an object path, {\"prefab\": name} or null");
    // The setter usually holds the address of a field, so that field must stay where it is until
    // the context has finished with it.
    ctx.DeferObject(value.get<std::string>(), std::move(set));
}

// Null returns without calling the setter, so the field keeps what it held before. The wanted
// class name goes along with the path and also appears in the message.
void LoadComponentRef(std::function<bool(Component*)> set, const std::string& wanted, const json& value,
                      LoadContext& ctx) {
    if (value.is_null()) return;
    if (!value.is_string()) ctx.Fail("expected a path to a " + wanted + " or null");
    ctx.DeferComponent(value.get<std::string>(), wanted, std::move(set));
}

void SaveObjectRef(const Object* o, json& out) {
    if (o)
        out = o->Path();
    else
        out = nullptr;
}
// Writes the object's path, then "#" and the class name, as one object can carry several
// components. Without class information only the path is written.
void SaveComponentRef(const Component* c, json& out) {
    if (!c) {
        out = nullptr;
        return;
    }
    const ClassInfo* info = c->Class();
    out = c->GetObject().Path() + (info ? "#" + info->name : "");
}
}  // namespace detail

namespace {

// Takes whole numbers as well as fractions. 1e39 is an ordinary double but lies above the largest
// float, about 3.4e38, and is refused.
float ReadFloat(const json& v, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number");
    double d = v.get<double>();
    // A double past the float range would turn into an infinity on the way in.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        ctx.Fail("expected a finite number within the float range");
    return static_cast<float>(d);
}

// The callers index the result without looking at its size again, so min must cover each index
// they use unconditionally.
std::vector<float> ReadFloats(const json& v, LoadContext& ctx, size_t min, size_t max, const char* what) {
    if (!v.is_array() || v.size() < min || v.size() > max) ctx.Fail(std::string("expected ") + what);
    std::vector<float> out;
    for (auto& x : v) out.push_back(ReadFloat(x, ctx));
    return out;
}

// Copy is plain assignment, so the destination must already be a constructed T. For a pointer type
// the copy still points at the original's target until Remap has run.
template <class T>
struct Builtin : FieldType {
    void Copy(const void* a, void* b) const override { *static_cast<T*>(b) = *static_cast<const T*>(a); }
};

struct BoolType : Builtin<bool> {
    std::string Name() const override { return "bool"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        if (!v.is_boolean()) ctx.Fail("expected true or false");
        *static_cast<bool*>(f) = v.get<bool>();
    }
    void Save(const void* f, json& out) const override { out = *static_cast<const bool*>(f); }
};

struct IntType : Builtin<int> {
    std::string Name() const override { return "int"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        if (v.is_number_integer()) {
            // Read in the wider type first, so that 3000000000 is reported as out of range instead
            // of being cut down to some other int.
            long long i = v.get<long long>();
            if (i < INT32_MIN || i > INT32_MAX) ctx.Fail("whole number out of range");
            *static_cast<int*>(f) = static_cast<int>(i);
            return;
        }
        if (v.is_number_float()) {
            double d = v.get<double>();
            // 3.0 is accepted as 3, while 3.5 fails. The bound has to be tested before the cast,
            // because converting a double outside the int range is undefined behaviour.
            if (std::floor(d) == d && std::fabs(d) < 2147483647.0) {
                *static_cast<int*>(f) = static_cast<int>(d);
                return;
            }
        }
        ctx.Fail("expected a whole number");
    }
    void Save(const void* f, json& out) const override { out = *static_cast<const int*>(f); }
};

struct FloatType : Builtin<float> {
    std::string Name() const override { return "float"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        *static_cast<float*>(f) = ReadFloat(v, ctx);
    }
    void Save(const void* f, json& out) const override { out = *static_cast<const float*>(f); }
};

struct DoubleType : Builtin<double> {
    std::string Name() const override { return "double"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        if (!v.is_number()) ctx.Fail("expected a number");
        *static_cast<double*>(f) = v.get<double>();
    }
    void Save(const void* f, json& out) const override { out = *static_cast<const double*>(f); }
};

struct StringType : Builtin<std::string> {
    std::string Name() const override { return "text"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        if (!v.is_string()) ctx.Fail("expected a text");
        *static_cast<std::string*>(f) = v.get<std::string>();
    }
    void Save(const void* f, json& out) const override { out = *static_cast<const std::string*>(f); }
};

struct Vec2Type : Builtin<Vec2> {
    std::string Name() const override { return "Vec2"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        auto a = ReadFloats(v, ctx, 2, 2, "[x, y]");
        *static_cast<Vec2*>(f) = {a[0], a[1]};
    }
    void Save(const void* f, json& out) const override {
        auto& v = *static_cast<const Vec2*>(f);
        // A braced list of plain numbers becomes a JSON array, which is the form Load expects; the
        // other vector types rely on the same.
        out = {v.x, v.y};
    }
};

struct Vec3Type : Builtin<Vec3> {
    std::string Name() const override { return "Vec3"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        auto a = ReadFloats(v, ctx, 3, 3, "[x, y, z]");
        *static_cast<Vec3*>(f) = {a[0], a[1], a[2]};
    }
    void Save(const void* f, json& out) const override {
        auto& v = *static_cast<const Vec3*>(f);
        out = {v.x, v.y, v.z};
    }
};

struct QuatType : Builtin<Quat> {
    std::string Name() const override { return "rotation"; }
    // The length of the list decides its meaning: three numbers are Euler angles, four are a
    // quaternion, which is normalized so that rounded figures in the data still give a unit
    // rotation.
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        auto a = ReadFloats(v, ctx, 3, 4, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        *static_cast<Quat*>(f) =
            a.size() == 3 ? Quat::Euler(a[0], a[1], a[2]) : Quat{a[0], a[1], a[2], a[3]}.Normalized();
    }
    // Always writes three angles, even if the data held a quaternion; Load tells the two apart by
    // length, so the angles are read back as angles.
    void Save(const void* f, json& out) const override {
        Vec3 e = static_cast<const Quat*>(f)->EulerAngles();
        out = {e.x, e.y, e.z};
    }
};

struct ColorType : Builtin<Color> {
    std::string Name() const override { return "Color"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        Color& c = *static_cast<Color*>(f);
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            // Checked in full before any conversion, since std::stoi throws its own exception on a
            // text that is not hexadecimal, without the field named in a message.
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                      s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (!ok) ctx.Fail("expected #rrggbb or #rrggbbaa");
            auto byte = [&](size_t i) {
                return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
            };
            // "#ff8000" gives 1, 128 / 255 = about 0.502, and 0, with alpha 1 because there is no
            // fourth pair.
            c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return;
        }
        // List values are taken as they are, not divided by 255, so full red is [1, 0, 0].
        auto a = ReadFloats(v, ctx, 3, 4, "[r, g, b(, a)] or \"#rrggbb\"");
        c = {a[0], a[1], a[2], a.size() == 4 ? a[3] : 1.0f};
    }
    void Save(const void* f, json& out) const override {
        auto& c = *static_cast<const Color*>(f);
        out = {c.r, c.g, c.b, c.a};
    }
};

// A raw pointer to an object. It reports that it holds references, as its value has to be remapped
// after a copy.
struct ObjectRefType : Builtin<Object*> {
    std::string Name() const override { return "object reference"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        // The field is cleared before the reference is handed on, so it holds null and not an old
        // pointer while the path waits to be resolved.
        Object** field = static_cast<Object**>(f);
        *field = nullptr;
        detail::LoadObjectRef([field](Object* o) { *field = o; }, v, ctx);
    }
    bool HoldsReferences() const override { return true; }
    void Remap(void* f, const RemapTable& m) const override {
        Object** field = static_cast<Object**>(f);
        *field = m.Map(*field);
    }
    void Save(const void* f, json& out) const override {
        detail::SaveObjectRef(*static_cast<Object* const*>(f), out);
    }
};

struct WeakObjectRefType : Builtin<WeakRef<Object>> {
    std::string Name() const override { return "object reference"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        auto* field = static_cast<WeakRef<Object>*>(f);
        *field = {};
        detail::LoadObjectRef([field](Object* o) { *field = WeakRef<Object>(o); }, v, ctx);
    }
    bool HoldsReferences() const override { return true; }
    void Remap(void* f, const RemapTable& m) const override {
        auto* field = static_cast<WeakRef<Object>*>(f);
        // A reference that is empty or whose target is gone is left alone, and the table is not
        // asked about it.
        if (Object* o = field->Get()) *field = WeakRef<Object>(m.Map(o));
    }
    void Save(const void* f, json& out) const override {
        detail::SaveObjectRef(static_cast<const WeakRef<Object>*>(f)->Get(), out);
    }
};

// The JSON kind picks the type of the argument: 3 becomes an int and 3.0 a float. The test for
// whole numbers must stay ahead of the general number test, which would accept both.
struct OpArgType : Builtin<OpArg> {
    std::string Name() const override { return "argument"; }
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        OpArg& a = *static_cast<OpArg*>(f);
        if (v.is_null())
            a = OpArg{};
        else if (v.is_boolean())
            a = OpArg(v.get<bool>());
        else if (v.is_number_integer())
            a = OpArg(v.get<int>());
        else if (v.is_number())
            a = OpArg(ReadFloat(v, ctx));
        else if (v.is_string())
            a = OpArg(v.get<std::string>());
        else if (v.is_object() && v.contains("object")) {
            OpArg* field = &a;
            detail::LoadObjectRef([field](Object* o) { *field = OpArg(o); }, v["object"], ctx);
        } else
            ctx.Fail("expected a number, text, bool, {\"object\": path} or null");
    }
    bool HoldsReferences() const override { return true; }
    void Remap(void* f, const RemapTable& m) const override {
        OpArg& a = *static_cast<OpArg*>(f);
        // Only an argument that holds an object needs mapping; get_if gives null for the other
        // kinds.
        if (auto* o = std::get_if<Object*>(&a.value)) *o = m.Map(*o);
    }
    void Save(const void* f, json& out) const override {
        auto& a = *static_cast<const OpArg*>(f);
        std::visit(
            [&](auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    out = nullptr;
                else if constexpr (std::is_same_v<V, Object*>)
                    detail::SaveObjectRef(v, out);
                else
                    out = v;
            },
            a.value);
    }
};

struct CurveType : Builtin<AnimationCurve> {
    std::string Name() const override { return "curve"; }
    // [[time, value], ...] or [[time, value, inTangent, outTangent], ...]
    void Load(void* f, const json& v, LoadContext& ctx) const override {
        if (!v.is_array()) ctx.Fail("expected a list of keys [time, value(, in, out)]");
        // Gathered apart from the field, which is assigned only after the last key has passed its
        // checks.
        std::vector<Keyframe> keys;
        for (auto& k : v) {
            auto a = ReadFloats(k, ctx, 2, 4, "a key [time, value(, in, out)]");
            // The length check above lets 2 to 4 numbers through, so a lone tangent has to be
            // caught here.
            if (a.size() == 3) ctx.Fail("a key has both tangents or none");
            // [0.5, 1] becomes a key at time 0.5 with value 1 and both tangents 0, which is flat
            // at that point.
            keys.push_back({a[0], a[1], a.size() == 4 ? a[2] : 0.0f, a.size() == 4 ? a[3] : 0.0f});
        }
        *static_cast<AnimationCurve*>(f) = AnimationCurve(std::move(keys));
    }
    // Writes the four-number form for each key, so tangents that Load filled in as 0 come out
    // spelled out.
    void Save(const void* f, json& out) const override {
        out = json::array();
        for (auto& k : static_cast<const AnimationCurve*>(f)->Keys())
            out.push_back({k.time, k.value, k.inTangent, k.outTangent});
    }
};

// One object per type, built on first use, so it is ready even if another file asks during its own
// static initialization. The pointer stays the same from call to call and is not the caller's to
// delete.
template <class T>
const FieldType* Instance() {
    static T t;
    return &t;
}
}  // namespace

// Ties each C++ type to its reader and writer. A further built-in type needs a FieldType struct
// above and a line here.
const FieldType* FieldTypeOf<bool>::Get() { return Instance<BoolType>(); }
const FieldType* FieldTypeOf<int>::Get() { return Instance<IntType>(); }
const FieldType* FieldTypeOf<float>::Get() { return Instance<FloatType>(); }
const FieldType* FieldTypeOf<double>::Get() { return Instance<DoubleType>(); }
const FieldType* FieldTypeOf<std::string>::Get() { return Instance<StringType>(); }
const FieldType* FieldTypeOf<Vec2>::Get() { return Instance<Vec2Type>(); }
const FieldType* FieldTypeOf<Vec3>::Get() { return Instance<Vec3Type>(); }
const FieldType* FieldTypeOf<Quat>::Get() { return Instance<QuatType>(); }
const FieldType* FieldTypeOf<Color>::Get() { return Instance<ColorType>(); }
const FieldType* FieldTypeOf<Object*>::Get() { return Instance<ObjectRefType>(); }
const FieldType* FieldTypeOf<WeakRef<Object>>::Get() { return Instance<WeakObjectRefType>(); }
const FieldType* FieldTypeOf<OpArg>::Get() { return Instance<OpArgType>(); }
const FieldType* FieldTypeOf<AnimationCurve>::Get() { return Instance<CurveType>(); }

}  // namespace ss
