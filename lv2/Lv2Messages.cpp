/*
 * Packs a state snapshot into an LV2 atom object and reads it back, and packs the request for one.
 * All of it relies on a Uris built from the host's map, since types and keys are compared as
 * mapped numbers. On the way out, startSequence comes before appendSnapshot, which places an event
 * and has writeSnapshot fill its body through ObjectWriter. On the way in, classify tells the
 * messages apart, copySnapshot copies the properties it accepts, and pieces() presents them by
 * pointer.
 */
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"

#include <lv2/atom/util.h>

#include <cstring>
#include <string>

namespace lv2msg {

namespace {

// Without a map every URI becomes 0, the number LV2 reserves for no URID.
LV2_URID mapOne(LV2_URID_Map* map, const char* uri) { return map ? map->map(map->handle, uri) : 0; }

LV2_URID mapOurs(LV2_URID_Map* map, const char* name)
{
    return mapOne(map, (std::string(lv2port::kStateUri) + name).c_str());
}

// Builds an object atom property by property, in a caller's buffer.
class ObjectWriter {
public:
    ObjectWriter(uint8_t* out, size_t capacity, LV2_URID objectType, LV2_URID otype) : out(out), capacity(capacity)
    {
        if (capacity < sizeof(LV2_Atom_Object)) {
            failed = true;
            return;
        }
        auto* object = reinterpret_cast<LV2_Atom_Object*>(out);
        object->atom.type = objectType;
        object->atom.size = sizeof(LV2_Atom_Object_Body);
        object->body.id = 0;
        object->body.otype = otype;
        used = sizeof(LV2_Atom_Object);
    }
    void add(LV2_URID key, LV2_URID type, const void* value, uint32_t size)
    {
        // Each property takes a multiple of 8 bytes: an int has 16 bytes of header and 4 of value,
        // 20 in all, padded to 24. The 4 spare bytes are zeroed below.
        const size_t needed = lv2_atom_pad_size(sizeof(LV2_Atom_Property_Body) + size);
        if (failed || used + needed > capacity) {
            failed = true;
            return;
        }
        auto* property = reinterpret_cast<LV2_Atom_Property_Body*>(out + used);
        property->key = key;
        property->context = 0;
        property->value.type = type;
        property->value.size = size;
        std::memcpy(property + 1, value, size);
        std::memset(reinterpret_cast<uint8_t*>(property + 1) + size, 0, needed - sizeof *property - size);
        used += needed;
        reinterpret_cast<LV2_Atom*>(out)->size += static_cast<uint32_t>(needed);
    }
    size_t finish() const { return failed ? 0 : used; }

private:
    uint8_t* out;
    size_t capacity;
    size_t used = 0;
    // Once set it stays set: later properties are dropped and finish() returns 0, so a truncated
    // object is not reported as written.
    bool failed = false;
};

// Null unless the atom is an object large enough to hold the id and otype that callers read next.
const LV2_Atom_Object* asObject(const Uris& uris, const LV2_Atom* atom)
{
    if (!atom || atom->type != uris.atomObject || atom->size < sizeof(LV2_Atom_Object_Body))
        return nullptr;
    return reinterpret_cast<const LV2_Atom_Object*>(atom);
}

}  // namespace

Uris::Uris(LV2_URID_Map* map)
    : atomChunk(mapOne(map, LV2_ATOM__Chunk)), atomInt(mapOne(map, LV2_ATOM__Int)),
      atomObject(mapOne(map, LV2_ATOM__Object)), atomSequence(mapOne(map, LV2_ATOM__Sequence)),
      atomEventTransfer(mapOne(map, LV2_ATOM__eventTransfer)), atomString(mapOne(map, LV2_ATOM__String)),
      stateFormat(mapOurs(map, "stateFormat")), stateBank(mapOurs(map, "bank")),
      stateSelectedProgram(mapOurs(map, "selectedProgram")), stateCurrent(mapOurs(map, "current")),
      stateProgramName(mapOurs(map, "programName")), stateRequest(mapOurs(map, "StateRequest")),
      snapshot(mapOurs(map, "Snapshot"))
{
}

Kind classify(const Uris& uris, const LV2_Atom* atom)
{
    const LV2_Atom_Object* object = asObject(uris, atom);
    if (!object)
        return Kind::other;
    if (object->body.otype == uris.stateRequest)
        return Kind::stateRequest;
    if (object->body.otype == uris.snapshot)
        return Kind::snapshot;
    return Kind::other;
}

// A piece that did not arrive becomes a null pointer. The others point into this message, so it
// must outlive the result and not be refilled meanwhile.
lv2state::SnapshotPieces SnapshotMessage::pieces() const
{
    lv2state::SnapshotPieces pieces;
    pieces.format = hasFormat ? &format : nullptr;
    pieces.bank = bankSize ? bank.data() : nullptr;
    pieces.bankSize = bankSize;
    pieces.selectedProgram = hasSelectedProgram ? &selectedProgram : nullptr;
    pieces.current = currentSize ? current.data() : nullptr;
    pieces.currentSize = currentSize;
    return pieces;
}

// Returns false, leaving out untouched, for anything but a snapshot. True does not mean complete:
// properties with unknown keys, wrong types or wrong sizes are skipped, and the has flags and
// sizes tell what came.
bool copySnapshot(const Uris& uris, const LV2_Atom* atom, SnapshotMessage& out)
{
    const LV2_Atom_Object* object = asObject(uris, atom);
    if (!object || object->body.otype != uris.snapshot)
        return false;
    // Clears what an earlier message left, so pieces of two snapshots do not mix.
    out = SnapshotMessage();
    // Properties are read only within the object: one that claims more than is left ends it.
    const auto* properties = reinterpret_cast<const uint8_t*>(&object->body);
    const size_t end = object->atom.size;
    // Padding can carry at past the end: an unpadded int as the only property ends the object at
    // 28 but moves at from 8 to 32. Testing at <= end first keeps end - at from wrapping round.
    for (size_t at = sizeof(LV2_Atom_Object_Body); at <= end && end - at >= sizeof(LV2_Atom_Property_Body);) {
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(properties + at);
        const size_t whole = sizeof(LV2_Atom_Property_Body) + static_cast<size_t>(property->value.size);
        if (whole > end - at)
            break;
        at += (whole + 7) & ~static_cast<size_t>(7);  // padded to 8 bytes
        const LV2_Atom& value = property->value;
        const void* body = LV2_ATOM_BODY_CONST(&value);
        if (property->key == uris.stateFormat && value.type == uris.atomInt && value.size == sizeof(int32_t)) {
            std::memcpy(&out.format, body, sizeof(int32_t));
            out.hasFormat = true;
        } else if (property->key == uris.stateSelectedProgram && value.type == uris.atomInt &&
                   value.size == sizeof(int32_t)) {
            std::memcpy(&out.selectedProgram, body, sizeof(int32_t));
            out.hasSelectedProgram = true;
        } else if (property->key == uris.stateBank && value.type == uris.atomChunk && value.size == out.bank.size()) {
            std::memcpy(out.bank.data(), body, value.size);
            out.bankSize = value.size;
        } else if (property->key == uris.stateCurrent && value.type == uris.atomChunk &&
                   value.size == out.current.size()) {
            std::memcpy(out.current.data(), body, value.size);
            out.currentSize = value.size;
        }
    }
    return true;
}

size_t writeSnapshot(const Uris& uris, const lv2state::Snapshot& snapshot, uint8_t* out, size_t capacity)
{
    const int32_t format = lv2state::kFormat;
    ObjectWriter writer(out, capacity, uris.atomObject, uris.snapshot);
    writer.add(uris.stateFormat, uris.atomInt, &format, sizeof format);
    writer.add(uris.stateBank, uris.atomChunk, snapshot.bank.data(), static_cast<uint32_t>(snapshot.bank.size()));
    writer.add(uris.stateSelectedProgram, uris.atomInt, &snapshot.selectedProgram, sizeof(int32_t));
    writer.add(uris.stateCurrent, uris.atomChunk, snapshot.current.data(),
               static_cast<uint32_t>(snapshot.current.size()));
    return writer.finish();
}

size_t writeStateRequest(const Uris& uris, uint8_t* out, size_t capacity)
{
    return ObjectWriter(out, capacity, uris.atomObject, uris.stateRequest).finish();
}

// An empty sequence still has a size of 8, its body header; appendSnapshot takes that size as the
// place for the first event.
void startSequence(const Uris& uris, LV2_Atom_Sequence* sequence)
{
    sequence->atom.type = uris.atomSequence;
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body.unit = 0;
    sequence->body.pad = 0;
}

// capacity counts the bytes after the sequence's atom header. On failure the sequence's size stays
// as it was, so readers do not see whatever was written beyond it.
bool appendSnapshot(const Uris& uris, LV2_Atom_Sequence* sequence, uint32_t capacity,
                    const lv2state::Snapshot& snapshot)
{
    const size_t used = sequence->atom.size;  // the body so far
    if (capacity < used + sizeof(LV2_Atom_Event))
        return false;
    auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&sequence->body) + used);
    // The 16-byte event header ends with the body's own 8-byte atom header, which writeSnapshot
    // writes itself, so only the 8 bytes of the time stamp are taken off: capacity 1000 with 8
    // used leaves 984.
    const size_t room = capacity - used - sizeof(LV2_Atom_Event) + sizeof(LV2_Atom);
    const size_t written = writeSnapshot(uris, snapshot, reinterpret_cast<uint8_t*>(&event->body), room);
    if (!written)
        return false;
    event->time.frames = 0;
    sequence->atom.size +=
        static_cast<uint32_t>(lv2_atom_pad_size(sizeof(LV2_Atom_Event) - sizeof(LV2_Atom) + written));
    return true;
}

}  // namespace lv2msg
