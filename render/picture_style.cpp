#include "render/picture_style.h"

#include "pc/machine.h"

namespace render {

const VgaDefaults& DefaultVga() {
  static const VgaDefaults defaults = [] {
    const std::unique_ptr<pc::Machine> machine = pc::Machine::Virtual();
    VgaDefaults d;
    d.colours = frontend::MachineColours(*machine);
    d.line_graphics = machine->GetAttributeController().LineGraphics();
    return d;
  }();
  return defaults;
}

frontend::CellStyle CellStyleFor(const PictureStyle& style) {
  frontend::CellStyle cells;
  cells.blink = !style.ice;
  cells.blink_visible = true;
  cells.line_graphics = DefaultVga().line_graphics;
  return cells;
}

}  // namespace render
