#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshBaker.h"

#include "pack/BundleWriter.h"

namespace VeskPack {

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
/// faces +z faces forward. Clips drive positions, rotations and scales; morph weights are left out.
/// Buffers and images are read only from the bundle's own files: a URI that leaves the bundle
/// ("../", an absolute path, a scheme other than data:) is refused, and so is an accessor or view
/// that reaches past its buffer, or an index past the vertices. Raises SourceError naming the model.
/// Navigation sources (NavMeshImport.h) are baked first, from the models as they are.
std::vector<SourceFile> ImportModels(std::vector<SourceFile> files);

/// The triangles of a model's default scene in our space, for baking navigation data: each in the
/// area of its nearest node, itself or above, that `nodeAreas` names by node name, else area 0.
Tessel::NavMeshBuildSource ModelTriangles(const SourceFile& model, const std::vector<SourceFile>& all,
                                          const std::map<std::string, std::uint8_t>& nodeAreas);

}  // namespace VeskPack
