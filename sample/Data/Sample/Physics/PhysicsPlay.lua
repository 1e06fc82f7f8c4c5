-- The physics page's play, started by the page's touch-and-respond graph
-- when the page becomes interactive; it runs beside the graph until the
-- reader leaves the page.
--
-- The wheel is let go, the crate hangs from the rope's end and the rope's
-- top is held fast; a ground line runs along the backdrop's valley, and
-- walls stand at the screen's sides and above its top, so that no body
-- leaves the page. Gravity follows the device's tilt (straight down while
-- the device lies flat, leaning at most 30 degrees), a finger may drag the
-- bodies, and each collision between two named bodies is printed.
if PhysicsPlaying then
    return
end
PhysicsPlaying = true
local wheel = Phys_GetPhysicsControl('Wheel')
local rope = Phys_GetPhysicsControl('Rope')
local crate = Phys_GetPhysicsControl('Crate')
if wheel and rope and crate then
    wheel:SetObjectDynamic()
    rope:SetObjectStatic()
    -- A crate much heavier than the rope's segments would stretch the rope.
    crate:SetDensity(0.0005)
    rope:HangPayload(crate)
end
Phys_CreateGroundByPoints(Vector3(0, 20, 0), Vector3(120, 180, 0), Vector3(360, 180, 0), Vector3(480, 20, 0))
-- A ground line holds the bodies on one side only, the side to its left as
-- it runs (the valley's runs left to right and holds them above it); the
-- walls run right to left, so they hold the bodies inside the screen.
Phys_CreateGroundByPoints(Vector3(480, 20, 0), Vector3(480, -40, 0), Vector3(0, -40, 0), Vector3(0, 20, 0))
Phys_SetGravity(9.8)
-- Gravity leans at most 30 degrees from straight down: a device laid on its
-- side or upside down rolls the bodies to a side of the valley, where they
-- stay in view, and never up its slopes.
Phys_LimitGravityAngular(-0.5236, 0.5236)
Phys_EnableMouseTouched(true)
Tomora_OpenAccelerometer()
while Phys_GetPhysicsScene() ~= nil do
    local down = Phys_GetAccelData()
    Phys_SetGravityDirection(down.x, down.y)
    while true do
        local e = ISEQueue_GetTop()
        if not e or e:getType() ~= Event_PhysicsCollision then
            break
        end
        ISEQueue_Pop()
        TracePrint('Collision %s %s', XuiElementGetId(e:getSender()), XuiElementGetId(e:getReceiver()))
    end
    WaitFrame(0)
end
Tomora_CloseAccelerometer()
PhysicsPlaying = nil
