// The ES module form of the typed example: the same declarations through the
// package's "import" entry.
import { BSAction, CoreSdk, FutOptMarketType, type Result } from 'zelan_js';

export function ping(sdk: CoreSdk): Result<unknown> {
  const side: BSAction = BSAction.Sell;
  const market: FutOptMarketType = FutOptMarketType.FutureNight;
  console.log(side, market);
  return sdk.recoverEventData();
}
