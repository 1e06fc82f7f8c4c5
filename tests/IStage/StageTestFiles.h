// The files of a small running stage in a test folder: a skin with the
// button's visual, a HUD scene with a "Next" button and an empty page.
#pragma once

namespace stagetest {

const char kSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
</XuiCanvas>
)";

// A bare scene of the mini-game layer, which hosts the game it is handed.
const char kGameScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Game</Id><ClassOverride>ISMiniGameScene</ClassOverride><Width>480</Width><Height>272</Height>
    </Properties>
  </XuiScene>
</XuiCanvas>
)";

const char kHud[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>HUD</Id><Width>480</Width><Height>272</Height></Properties>
    <XuiButton><Properties><Id>Next</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
  </XuiScene>
</XuiCanvas>
)";

const char kEmptyPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Empty</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
  </XuiScene>
</XuiCanvas>
)";

}  // namespace stagetest
