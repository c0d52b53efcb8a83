# The engine's layers, bottom first. Each folder under src/ that exists becomes an object library;
# all of them are linked into one engine library so that calls between subsystems link in any order.
set(VELTOR_SUBSYSTEMS
  foundation platform app sound models fx gui world level characters game items magic events screens)
# The two bottom layers link on their own, without the layers above (tests/foundation links only these).
set(VELTOR_BOTTOM_LAYERS veltor_foundation veltor_platform)
