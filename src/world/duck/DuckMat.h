#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"

namespace Tessel {
class Material;
}

namespace Vesk::VeskEngine::Game {

/// The pooled loader's handle on one loaded, shared material. Clients that change a material take
/// a private copy, a variant under another shader or the flash variant from here, never altering
/// the shared one, and give private copies back for reuse. Variant 0 is the loaded material and
/// belongs to the resource; everything else was made here and goes with Dispose. Main thread only.
class DuckMat {
public:
    /// One variant: a material under one shader, its flash material and up to six spare copies.
    class MatItem {
    public:
        explicit MatItem(Tessel::Material* m);

        /// The oldest spare copy, or a new copy of the base material.
        Tessel::Material* GetSingleMat();
        /// Ignores the base and flash materials; keeps six spares and destroys the rest at once.
        void RestoreSingMat(Tessel::Material* m);
        /// A copy with DuckDefine.FlashName raised to max(x4, 1) for the flash shader, else the base.
        Tessel::Material* GetFlash() const { return _flashMat.Get(); }
        Tessel::Material* baseMat() const { return _baseMat.Get(); }
        const std::string& shaderName() const { return _shaderName; }
        std::size_t spareCount() const { return _newMat.size(); }
        /// Destroys the spares, and the base and flash materials when `ownBase`.
        void Dispose(bool ownBase);

        static constexpr std::size_t maxSpare = 6;

    private:
        std::string _shaderName;
        Tessel::Ref<Tessel::Material> _baseMat;
        Tessel::Ref<Tessel::Material> _flashMat;
        std::deque<Tessel::Ref<Tessel::Material>> _newMat;
    };

    explicit DuckMat(Tessel::Material* m);

    /// The shared material, or a private copy of it.
    Tessel::Material* GetBaseMaterial(bool shared);
    Tessel::Material* GetFlash() const;
    /// A material like the shared one under the named shader. The first caller of a new variant gets
    /// the variant's own material, later ones copies of it (or it, when `shared`). A shader that
    /// cannot be found gives GetBaseMaterial(shared).
    Tessel::Material* GetShaderMaterial(const std::string& shader, bool shared);
    /// Gives a private copy back to the variant of its current shader; others are left alone.
    void RestoreMaterial(Tessel::Material* m);
    void Dispose();

    const std::vector<std::unique_ptr<MatItem>>& variants() const { return _matList; }

private:
    std::vector<std::unique_ptr<MatItem>> _matList;
};

}  // namespace Vesk::VeskEngine::Game
