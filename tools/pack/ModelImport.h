#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshBaker.h"

#include "pack/BundleWriter.h"

namespace VeskPack {

/// What importing models tells the bundle writer beside the files it makes.
struct ModelNotes {
    /// How the textures of the images that models sample are sampled, by image path.
    std::map<std::string, TextureSampling> sampling;
    /// Parts of models left out because the player has no use for them (morph targets).
    std::vector<SourceWarning> warnings;
};

/// Turns every glTF 2.0 model of a bundle's files (".gltf" with its buffers, or ".glb") into what
/// the player reads without an importer, and returns the files with the model sources replaced:
///
///     Hero.gltf, Hero.bin   ->  Hero.template.json          the node tree, as a template "Hero"
///                               Hero/Body.mesh              one mesh per primitive (kind "Mesh")
///                               Hero/walk.clip.json         one clip per animation (kind "AnimationClip")
///                               Hero/Skin.material.json     one material per glTF material
///                               Hero/image0.png             embedded images; image files stay assets
///
/// The template's root carries an Animation with every clip (the first is its default clip); a
/// node with a mesh carries a MeshFilter and a MeshRenderer, or a SkinnedMeshRenderer whose bones
/// are the skin's joints. glTF's right-handed space is mirrored on x into ours, so a model that
/// faces +z faces forward. Clips drive positions, rotations and scales. Morph targets and the clips'
/// weights are left out with a warning in `notes` naming the model: the base shape is what is drawn.
/// A texture carries its glTF sampler (repeat and auto-filtered where it has none) in `notes`; an
/// image file of the bundle takes the first model's sampling of it, and a model that samples it
/// otherwise gets a copy of its own. An extension the model requires and the packer does not read
/// (compressed geometry, compressed textures) is refused by name before anything is read.
/// Buffers and images are read only from the bundle's own files: a URI that leaves the bundle
/// ("../", an absolute path, a scheme other than data:) is refused, and so is an accessor or view
/// that reaches past its buffer, or an index past the vertices. Raises SourceError naming the model.
/// Navigation sources (NavMeshImport.h) are baked first, from the models as they are.
std::vector<SourceFile> ImportModels(std::vector<SourceFile> files, ModelNotes* notes = nullptr);

/// The triangles of a model's default scene in our space, for baking navigation data: each in the
/// area of its nearest node, itself or above, that `nodeAreas` names by node name, else area 0.
Tessel::NavMeshBuildSource ModelTriangles(const SourceFile& model, const std::vector<SourceFile>& all,
                                          const std::map<std::string, std::uint8_t>& nodeAreas);

}  // namespace VeskPack
