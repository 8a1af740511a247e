#include "platform/render/gl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/gl/gpu_mesh.h"

namespace ss {

namespace {

// Normals need the inverse transpose of the model's 3x3. The cofactor matrix is that times the
// determinant; the shader normalises, so only the determinant's sign (a mirroring scale) matters.
void NormalMatrix(const Mat4& m, float out[9]) {
    const float a = m(0, 0), b = m(0, 1), c = m(0, 2);
    const float d = m(1, 0), e = m(1, 1), f = m(1, 2);
    const float g = m(2, 0), h = m(2, 1), i = m(2, 2);
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float c10 = c * h - b * i, c11 = a * i - c * g, c12 = b * g - a * h;
    const float c20 = b * f - c * e, c21 = c * d - a * f, c22 = a * e - b * d;
    const float det = a * c00 + b * c01 + c * c02;
    const float s = det < 0.0f ? -1.0f : 1.0f;
    // Column-major: column j holds row entries (0..2, j) of the cofactor matrix.
    const float cof[9] = {c00, c10, c20, c01, c11, c21, c02, c12, c22};
    for (int k = 0; k < 9; ++k) out[k] = cof[k] * s;
}

unsigned long long ShadingBits(const Material& m) {
    return (m.lit ? 0ull : 2ull) | (m.doubleSided ? 1ull : 0ull);
}

}  // namespace

void DrawList::Build(std::span<const DrawItem> items, Vec3 cameraPosition) {
    keys_.clear();
    batches_.clear();
    instances_.clear();
    skipped_ = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const DrawItem& item = items[static_cast<size_t>(i)];
        if (item.mesh == nullptr) {
            ++skipped_;
            continue;
        }
        const Vec3 position{item.model(0, 3), item.model(1, 3), item.model(2, 3)};
        const float distance = Distance(position, cameraPosition);
        unsigned long long order;
        if (item.material.Transparent()) {
            order = 1ull << 63;  // after every opaque batch; the distance decides among them
        } else {
            order = (ShadingBits(item.material) << 32) | item.mesh->Serial();
        }
        keys_.push_back({order, distance, i});
    }
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
        if (a.order != b.order) return a.order < b.order;
        // Blended: far to near, so each blends over what is behind it. Opaque: near to far, so
        // the depth test drops what is hidden before it is shaded.
        if (a.order >> 63) return a.distance > b.distance;
        return a.distance < b.distance;
    });

    instances_.resize(keys_.size());
    for (size_t k = 0; k < keys_.size(); ++k) {
        const DrawItem& item = items[static_cast<size_t>(keys_[k].item)];
        const Material& mat = item.material;
        Instance& inst = instances_[k];
        std::memcpy(inst.model, item.model.Data(), sizeof inst.model);
        NormalMatrix(item.model, inst.normal);
        inst.color[0] = mat.color.r;
        inst.color[1] = mat.color.g;
        inst.color[2] = mat.color.b;
        inst.color[3] = mat.color.a;
        inst.emissive[0] = mat.emissive.r;
        inst.emissive[1] = mat.emissive.g;
        inst.emissive[2] = mat.emissive.b;

        const bool blended = mat.Transparent();
        Batch* last = batches_.empty() ? nullptr : &batches_.back();
        if (last != nullptr && last->mesh == item.mesh && last->lit == mat.lit &&
            last->doubleSided == mat.doubleSided && last->blended == blended) {
            ++last->instanceCount;
        } else {
            batches_.push_back({item.mesh, mat.lit, mat.doubleSided, blended, static_cast<int>(k), 1});
        }
    }
}

}  // namespace ss
