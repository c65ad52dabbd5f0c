// Reference resolution: binds inserts to their blocks and entities to their
// layer records, refuses blocks that insert themselves, and classifies every
// entity as flat or three-dimensional.
//
// Inserts are followed into their blocks with an explicit stack, so that no
// nesting depth of blocks can exhaust the call stack.
#include "readers/dxf/reader.hpp"

namespace SimpleDxf {

namespace {
constexpr std::uint32_t not_visited = 0;
constexpr std::uint32_t being_resolved = 1;
constexpr std::uint32_t resolved = 2;
} // namespace

// An insert whose block's entities are being walked.
struct Reader::ResolveFrame {
    Insert* insert = nullptr;
    Block* block = nullptr;
    std::size_t next = 0;   // the next entity of the block to look at
};

void Reader::resolveReferences()
{
    ResolveStack stack;   // reused by every entity
    lastLayer_.reset();
    // Every block is resolved, whether inserted or not, so that any cycle
    // among blocks is found; then the ENTITIES section.
    for (auto& [name, block] : blocks)
        for (EntityPtr& entity : block.entities) resolveEntity(*entity, stack);
    for (EntityPtr& entity : entities) resolveEntity(*entity, stack);
}

// Finishes a non-insert at once and answers false; binds an insert to its
// block and pushes it, to be finished after its block's entities, and
// answers true.
bool Reader::enterEntity(Entity& entity, ResolveStack& stack)
{
    if (entity.type != EntityType::insert) {
        finishEntity(entity);
        return false;
    }
    auto& insert = static_cast<Insert&>(entity);
    // Names are compared byte for byte: letter case counts.
    const auto found =
        insert.blockName ? blocks.find(std::string_view(*insert.blockName)) : blocks.end();
    if (found == blocks.end()) throw ReaderError("unknown reference");
    insert.block = &found->second;
    // A block resolved through an earlier insert is not walked again.
    if (found->second.resolvedFlags) {
        finishEntity(entity);
        return false;
    }
    stack.push_back(ResolveFrame{&insert, &found->second, 0});
    return true;
}

// Classifies the entity (an insert after its block's entities) and binds
// its layer record when the LAYER table has one of its name.
void Reader::finishEntity(Entity& entity)
{
    ++resolveVisits_;
    entity.update2DFlags();
    if (!entity.layerName) return;
    const std::string_view name = *entity.layerName;
    if (!lastLayer_ || lastLayer_->first != name) {
        // The tables do not change while references are resolved, so a
        // name's answer holds for the whole pass.
        const auto found = tables.layers.find(name);
        lastLayer_.emplace(name, found != tables.layers.end() ? &found->second : nullptr);
    }
    if (lastLayer_->second) entity.layer = lastLayer_->second;
}

void Reader::resolveEntity(Entity& entity, ResolveStack& stack)
{
    stack.clear();
    if (!enterEntity(entity, stack)) return;
    while (!stack.empty()) {
        ResolveFrame& frame = stack.back();
        if (frame.next == frame.block->entities.size()) {
            Insert& done = *frame.insert;
            // Every entity of the block is resolved now, so are its flags.
            if (!frame.block->resolvedFlags) frame.block->resolvedFlags = blockFlags(*frame.block);
            stack.pop_back();
            finishEntity(done);
            // Every frame but the first stands for an entity of the block
            // below it; the entity resolveEntity was called on keeps its state.
            if (!stack.empty()) done.resolveState = resolved;
            continue;
        }
        Entity& next = *frame.block->entities[frame.next++];
        ++resolveVisits_;
        switch (next.resolveState) {
        case not_visited:
            next.resolveState = being_resolved;
            if (!enterEntity(next, stack)) next.resolveState = resolved;
            break;
        case being_resolved:
            throw ReaderError("Circular references!");
        default:
            break;   // resolved through an earlier insert of its block
        }
    }
}

} // namespace SimpleDxf
