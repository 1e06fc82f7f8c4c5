-- The climb's script, the game's coroutine: it lets the climber jump, counts
-- the stars it takes onto the HUD's "Score" label, and ends the game (and
-- with it the script) after three stars, when the climber reaches the top
-- of the shaft, or after 40 seconds. A tone greets the game, each star and
-- its end; the games' tune loops under them while the game runs.

local world = GE2DGetWorld()
local climber = world and world:getPlayerID():getVorl()
if climber then
    climber:EnableJump(true)
end

stars = 0
ISSnd_PlaySequence('Game_Start', ISSND_PACKAGE_TYPE_DEFAULT)
local music = ISSnd_PlaySequenceMusic('Game_Music', ISSND_PACKAGE_TYPE_DEFAULT)

-- Called by the climb's world for every star taken: the star's two level
-- numbers and its place on the screen.
function gotItem(kind, value, at)
    stars = stars + 1
    ISSnd_PlaySequence('Game_Star', ISSND_PACKAGE_TYPE_DEFAULT)
    TracePrint('climb: star ' .. stars)
    local hud = ISCore_CurrentScene(7)
    local score = hud and XuiFindChild(hud, 'Score')
    if score then
        XuiControlSetText(score, tostring(stars))
    end
end

-- The walls end at the top of the map, where the view stops: a climber
-- above this height would fly on out of sight while the game goes on.
local kTopOfShaft = 40

local function atTop()
    local at = climber and climber:getPosition()
    return at ~= nil and at.y < kTopOfShaft
end

while stars < 3 and not atTop() and GetRunTime() < 40000 do
    WaitFrame(0)
end
ISSnd_StopSequenceByInstId(music, 0)
ISSnd_PlaySequence('Game_End', ISSND_PACKAGE_TYPE_DEFAULT)
TracePrint('climb: done')
